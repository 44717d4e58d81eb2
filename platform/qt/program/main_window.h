#pragma once
// The game's main window: a fixed picture, the 50 ms tick, every key to the
// shell, the About box in the context menu, the hidden chat controls.
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>
#include <QTimer>

#include "platform/window.h"

namespace platform {

struct ChatControls {
  QLabel* listCaption = nullptr;  // "List of messages:"
  QTextEdit* messages = nullptr;  // the history, read-only
  QLabel* sendCaption = nullptr;  // "Send message:"
  QTextEdit* input = nullptr;     // the input box
};

}  // namespace platform

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent);
};

class DevivavDlg : public QDialog {
  Q_OBJECT
 public:
  DevivavDlg();
  ~DevivavDlg() override;

  // Runs start-up; false when the window closed during it (nothing to show).
  bool Initialise();
  bool StartTimer(int periodMs);
  void StopTimer();
  void RequestClose();
  // A start-up failure: the window closes and the program ends with status 1.
  void Fail();
  [[nodiscard]] int ExitStatus() const { return failed_ ? 1 : 0; }
  platform::ChatControls* CreateChatControls();
  // The chat controls once created, else null.
  platform::ChatControls* Chat() { return chat_.input ? &chat_ : nullptr; }

  static DevivavDlg* instance;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowSystemMenu(const QPoint& globalPos);
  // The keys held during a network wait, to the game once no wait runs.
  void DeliverHeldKeysLater();
  void OnRegistered(uint32_t message, uintptr_t wparam);

  QPixmap background_;
  QTimer timer_;
  platform::ChatControls chat_;
  platform::WindowHandle published_ = 0;
  bool closeRequested_ = false;
  bool failed_ = false;
};
