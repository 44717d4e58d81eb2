// The real main window's keys: Qt key events become the virtual-key codes, scan
// codes and flags the game expects, and a held key sends no key-up until it is let go.
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/chat_controls.h"
#include "platform/keys.h"
#include "platform/qt/program/main_window.h"
#include "platform/qt/keymap.h"
#include "platform/window.h"
#include "tests/support/modal_answer.h"

namespace {

// X11 key codes are evdev codes plus 8.
QKeyEvent Event(QEvent::Type type, int key, Qt::KeyboardModifiers mods, uint32_t evdev, bool autoRepeat) {
  return QKeyEvent(type, key, mods, evdev + 8, 0, 0, QString(), autoRepeat);
}

TEST(QtKeys, BecomeVirtualKeysScanCodesAndFlags) {
  kvtest::EnsureApplication();
  const struct {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    uint32_t evdev;
    bool autoRepeat;
    uint32_t vk, scan;
    bool extended, system;
    int repeat, leftHand;
  } cases[] = {
      {"left Ctrl", Qt::Key_Control, Qt::ControlModifier, 29, false, 17, 29, false, false, 0, 1},
      {"right Ctrl", Qt::Key_Control, Qt::ControlModifier, 97, false, 17, 29, true, false, 0, 0},
      {"left Shift", Qt::Key_Shift, Qt::ShiftModifier, 42, false, 16, 42, false, false, 0, 1},
      {"right Shift", Qt::Key_Shift, Qt::ShiftModifier, 54, false, 16, 54, false, false, 0, 0},
      {"left Ctrl held", Qt::Key_Control, Qt::ControlModifier, 29, true, 17, 29, false, false, 1, 0},
      {"Up", Qt::Key_Up, Qt::NoModifier, 103, false, 38, 72, true, false, 0, 0},
      {"Down held", Qt::Key_Down, Qt::NoModifier, 108, true, 40, 80, true, false, 1, 0},
      {"Left", Qt::Key_Left, Qt::NoModifier, 105, false, 37, 75, true, false, 0, 0},
      {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 104, false, 33, 73, true, false, 0, 0},
      {"Home", Qt::Key_Home, Qt::NoModifier, 102, false, 36, 71, true, false, 0, 0},
      {"Enter", Qt::Key_Return, Qt::NoModifier, 28, false, 13, 28, false, false, 0, 1},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 96, false, 13, 28, true, false, 0, 0},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, 1, false, 27, 1, false, false, 0, 1},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, 15, false, 9, 15, false, false, 0, 1},
      {"Space", Qt::Key_Space, Qt::NoModifier, 57, false, 32, 57, false, false, 0, 0},
      {"P", Qt::Key_P, Qt::NoModifier, 25, false, 'P', 25, false, false, 0, 1},
      {"digit 7", Qt::Key_7, Qt::NoModifier, 8, false, '7', 8, false, false, 0, 1},
      {"shifted digit 1", Qt::Key_Exclam, Qt::ShiftModifier, 2, false, '1', 2, false, false, 0, 1},
      {"P on a Cyrillic layout", static_cast<int>(0x0437), Qt::NoModifier, 25, false, 'P', 25, false, false, 0, 1},
      {"B on a Greek layout", Qt::Key_unknown, Qt::NoModifier, 48, false, 'B', 48, false, false, 0, 1},
      {"keypad 7", Qt::Key_7, Qt::KeypadModifier, 71, false, 103, 71, false, false, 0, 0},
      {"keypad 7 without NumLock", Qt::Key_Home, Qt::KeypadModifier, 71, false, 36, 71, false, false, 0, 0},
      {"F1", Qt::Key_F1, Qt::NoModifier, 59, false, 112, 59, false, false, 0, 0},
      {"F12", Qt::Key_F12, Qt::NoModifier, 88, false, 123, 88, false, false, 0, 0},
      {"F10 is a system key", Qt::Key_F10, Qt::NoModifier, 68, false, 121, 68, false, true, 0, 0},
      {"Alt+A is a system key", Qt::Key_A, Qt::AltModifier, 30, false, 'A', 30, false, true, 0, 1},
  };
  for (const auto& c : cases) {
    const QKeyEvent e = Event(QEvent::KeyPress, c.key, c.mods, c.evdev, c.autoRepeat);
    const platform::QtKey k = platform::TranslateQtKey(e);
    EXPECT_EQ(k.vk, c.vk) << c.what;
    EXPECT_EQ(k.scan, c.scan) << c.what;
    EXPECT_EQ(k.extended, c.extended) << c.what;
    EXPECT_EQ(k.system, c.system) << c.what;
    const KeyFlags f = KeyFlagsOf(platform::KeyDataHighWord(k.scan, k.extended, c.autoRepeat));
    EXPECT_EQ(f.repeat, c.repeat) << c.what;
    EXPECT_EQ(f.leftHand, c.leftHand) << c.what;
  }
}

class MainWindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::EnsureApplication();
    ResetGameState();
    window = std::make_unique<DevivavDlg>();
  }
  void TearDown() override {
    window.reset();
    ResetGameState();
  }
  void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, uint32_t evdev, bool autoRepeat) {
    QKeyEvent e = Event(type, key, mods, evdev, autoRepeat);
    QApplication::sendEvent(window.get(), &e);
  }
  std::unique_ptr<DevivavDlg> window;
};

// Holding a key on X11 or Wayland delivers release and press pairs marked auto-repeat;
// a held key must look like one long press to the game, or the match forgets that Up is held.
TEST_F(MainWindowKeys, HeldKeySendsNoKeyUpUntilLetGo) {
  game.screen = SCREEN_MATCH;
  game.upHeld = 1;
  Send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, 103, true);
  EXPECT_EQ(game.upHeld, 1) << "an auto-repeat release is not a key-up";
  Send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, 103, false);
  EXPECT_EQ(game.upHeld, 0) << "letting go is";
}

// The match speaks its own goals for the left Shift and the computer's for the right one.
TEST_F(MainWindowKeys, LeftAndRightShiftReachTheMatchApart) {
  game.screen = SCREEN_MATCH;
  game.goalsPlayer = 3;
  game.goalsComputer = 7;
  Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 42, false);
  EXPECT_EQ(game.speechQueue[0], 3);
  Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 42, false);
  Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 54, false);
  EXPECT_EQ(game.speechQueue[0], 7);
}

// The chat boxes show what a partner sends as it stands, keep the reader's place when a
// line arrives, and in chat mode get the typed keys but never Enter.
TEST_F(MainWindowKeys, ChatBoxesTakePlainTextKeepTheViewAndTypedKeysButNoLineBreak) {
  platform::ChatControls* chat = window->CreateChatControls();
  window->show();
  platform::ChatControlsShow(true);
  using platform::ChatBox;
  platform::ChatBoxSetText(ChatBox::History, "<b>x</b> &amp;");
  platform::ChatHistoryAppendLine("<i>y</i>");
  EXPECT_EQ(platform::ChatBoxText(ChatBox::History), "<b>x</b> &amp;\n<i>y</i>");

  std::string many;
  for (int i = 0; i < 60; ++i) many += "line " + std::to_string(i) + "\n";
  many.pop_back();
  platform::ChatBoxSetText(ChatBox::History, many);
  QApplication::processEvents();
  QScrollBar* bar = chat->messages->verticalScrollBar();
  bar->setValue(bar->maximum() / 3);
  QApplication::processEvents();
  const int first = chat->messages->cursorForPosition(QPoint(0, 0)).blockNumber();
  ASSERT_GT(first, 0);
  platform::ChatHistoryAppendLine("from partner: hello");
  QApplication::processEvents();
  EXPECT_EQ(chat->messages->cursorForPosition(QPoint(0, 0)).blockNumber(), first);

  game.screen = SCREEN_VOICE_CHAT;
  game.chatMode = 1;
  platform::ChatBoxFocus(ChatBox::Input);
  for (auto [key, text] : {std::pair{Qt::Key_H, "h"}, std::pair{Qt::Key_I, "i"}, std::pair{Qt::Key_Return, "\r"}}) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(chat->input, &e);
  }
  // Enter tried to send (no partner here) and the box kept its line, unbroken.
  EXPECT_EQ(platform::ChatBoxText(ChatBox::Input), "hi");
}

// A start-up failure on the real window: one message box that a screen reader announces
// as an alert with its whole text, and the program's status is 1 once it is closed.
TEST(MainWindowFailure, OneAlertAScreenReaderReadsThenStatusOne) {
  kvtest::EnsureApplication();
  DevivavDlg window;
  const QString text = "No sound output could be opened: is PipeWire or PulseAudio running?";
  int boxes = 0;
  QAccessible::Role role = QAccessible::NoRole;
  QString read;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    ++boxes;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    if (a) {
      role = a->role();
      read = a->text(QAccessible::Name) + "\n" + a->text(QAccessible::Description) + "\n" + a->text(QAccessible::Value);
    }
    box->accept();
  });
  answer.start(5);
  EXPECT_EQ(window.ExitStatus(), 0);
  platform::WindowFail(text.toStdString());
  answer.stop();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(role, QAccessible::AlertMessage);
  EXPECT_TRUE(read.contains(text)) << read.toStdString();
  EXPECT_EQ(window.ExitStatus(), 1);
}

}  // namespace
