// The headless driver's chat controls: two texts, the focus and the first visible line.
#include "platform/chat_controls.h"
#include "platform/virtual/virtual_internal.h"
#include "platform/virtual/virtual_time.h"

namespace platform {

namespace {

struct Controls {
  bool visible = false;
  std::string history;
  std::string input;
  ChatBox focus = ChatBox::History;
  bool focused = false;  // one of the boxes has the keyboard
  int firstVisibleLine = 0;
};
Controls controls;

std::string& Text(ChatBox box) { return box == ChatBox::History ? controls.history : controls.input; }

}  // namespace

void VirtualResetChat() { controls = Controls{}; }

void ChatControlsShow(bool visible) {
  controls.visible = visible;
  if (!visible) controls.focused = false;
}

std::string ChatBoxText(ChatBox box) { return Text(box); }

void ChatBoxSetText(ChatBox box, std::string_view text) {
  Text(box).assign(text);
  if (box == ChatBox::History) controls.firstVisibleLine = 0;
}

void ChatHistoryAppendLine(std::string_view text) {
  // The whole text is set again, then the view goes back to the line it showed first.
  const int first = controls.firstVisibleLine;
  std::string all = controls.history;
  if (!all.empty()) all += '\n';
  all += text;
  ChatBoxSetText(ChatBox::History, all);
  controls.firstVisibleLine = first;
}

void ChatBoxFocus(ChatBox box) {
  if (!controls.visible) return;
  controls.focus = box;
  controls.focused = true;
}

std::optional<ChatBox> VirtualChatType(std::string_view text) {
  // The history is read-only: what is typed there is lost, as in the real control.
  if (!controls.visible || !controls.focused) return std::nullopt;
  // A tab is never typed into a box, as in the real control.
  if (controls.focus == ChatBox::Input)
    for (char c : text)
      if (c != '\t') controls.input += c;
  return controls.focus;
}

}  // namespace platform
