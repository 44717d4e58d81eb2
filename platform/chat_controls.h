#pragma once
// The four chat controls of the main window: the captions "List of messages:" and
// "Send message:", the read-only history and the input box. Every text is
// plain: what a partner sends is shown as it stands, never read as markup.
// Real: Qt widgets on the game's main window (platform/qt). Driver and tests: texts in
// memory (platform/virtual). Without controls (none created) every call does nothing.
#include <string>
#include <string_view>

namespace platform {

enum class ChatBox { History, Input };

// Shows or hides the two captions and the two boxes together.
void ChatControlsShow(bool visible);
[[nodiscard]] std::string ChatBoxText(ChatBox box);
// Replaces the box's whole text.
void ChatBoxSetText(ChatBox box, std::string_view text);
// The history's AppendLine: a line feed first unless the history is empty, then the text;
// the first visible line stays the first visible line.
void ChatHistoryAppendLine(std::string_view text);
// The box takes the keyboard: typed keys that the game leaves alone go to it.
void ChatBoxFocus(ChatBox box);

}  // namespace platform
