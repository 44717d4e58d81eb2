#pragma once
// The system clipboard's text, as UTF-8 (the game's 8-bit text).
// Real: Qt's clipboard (platform/qt). Driver and tests: a string in memory (platform/virtual).
#include <string>
#include <string_view>

namespace platform {

void ClipboardSetText(std::string_view text);
// The clipboard's text, "" when it holds none.
[[nodiscard]] std::string ClipboardText();

}  // namespace platform
