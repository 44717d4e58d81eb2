#pragma once
// The relay's hidden main window: it carries all of Voxlink's behaviour.
#include <QBasicTimer>
#include <QWidget>
#include <memory>

#include "platform/window.h"
#include "relay/speech_engine.h"

class QPlainTextEdit;

class CMainFrame : public QWidget {
 public:
  CMainFrame();
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // Finds the game, prepares the voice and announces the relay; on any failure a close
  // request is already posted (the event loop carries it out).
  void OnCreate();

 protected:
  void timerEvent(QTimerEvent* event) override;  // OnTimer
  void closeEvent(QCloseEvent* event) override;  // OnClose

 private:
  void OnVoxlink(uint32_t message, uintptr_t code);
  void PostClose();

  platform::WindowHandle gameWindow_ = 0;
  platform::WindowHandle self_ = 0;
  uint32_t message_ = 0;
  std::unique_ptr<SpeechEngine> engine_;
  QPlainTextEdit* edit_ = nullptr;  // the hidden edit control the clipboard is pasted into
  QBasicTimer timer_;
  int ticks_ = 0;
  bool closing_ = false;
};
