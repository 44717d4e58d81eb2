// The chat controls on the game's Qt main window (platform/qt/program/main_window.h).
// Texts go in and out as plain text: a partner's "<b>" is shown as typed.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>

#include "platform/chat_controls.h"
#include "platform/qt/program/main_window.h"

namespace platform {

namespace {

ChatControls* Controls() { return DevivavDlg::instance ? DevivavDlg::instance->Chat() : nullptr; }

QTextEdit* Box(ChatBox box) {
  ChatControls* c = Controls();
  if (!c) return nullptr;
  return box == ChatBox::History ? c->messages : c->input;
}

QString FromGame(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

void ChatControlsShow(bool visible) {
  ChatControls* c = Controls();
  if (!c) return;
  for (QWidget* w : {static_cast<QWidget*>(c->listCaption), static_cast<QWidget*>(c->messages),
                     static_cast<QWidget*>(c->sendCaption), static_cast<QWidget*>(c->input)})
    w->setVisible(visible);
  // Hidden boxes keep no keyboard: the window takes it back.
  if (!visible && DevivavDlg::instance) DevivavDlg::instance->setFocus();
}

std::string ChatBoxText(ChatBox box) {
  QTextEdit* e = Box(box);
  return e ? e->toPlainText().toStdString() : std::string{};
}

void ChatBoxSetText(ChatBox box, std::string_view text) {
  if (QTextEdit* e = Box(box)) e->setPlainText(FromGame(text));
}

void ChatHistoryAppendLine(std::string_view text) {
  QTextEdit* e = Box(ChatBox::History);
  if (!e) return;
  // The text above stays as it was, so the same scroll offset shows the same first line.
  QScrollBar* bar = e->verticalScrollBar();
  const int offset = bar->value();
  QString all = e->toPlainText();
  if (!all.isEmpty()) all += '\n';
  all += FromGame(text);
  e->setPlainText(all);
  // The layout runs lazily: finished now, so that the scroll range covers the new text.
  (void)e->document()->documentLayout()->documentSize();
  bar->setValue(offset);
}

void ChatBoxFocus(ChatBox box) {
  if (QTextEdit* e = Box(box)) e->setFocus(Qt::OtherFocusReason);
}

}  // namespace platform
