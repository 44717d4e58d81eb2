// The headless driver has no display: the clipboard is a string of this process.
#include "platform/clipboard.h"

namespace platform {
namespace {
std::string clipboard;
}

void ClipboardSetText(std::string_view text) { clipboard.assign(text); }

std::string ClipboardText() { return clipboard; }

}  // namespace platform
