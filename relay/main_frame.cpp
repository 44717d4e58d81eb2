#include "relay/main_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTimerEvent>

#include "game/speech/relay.h"
#include "platform/clipboard.h"
#include "platform/registry.h"

namespace {
constexpr const char* kGameWindowTitle = "Kickvox";
constexpr int kTimerPeriodMs = 1000;
constexpr int kTicksPerCheck = 10;  // the game window is looked up every 10 seconds
}  // namespace

CMainFrame::CMainFrame() { setGeometry(0, 0, 300, 50); }

CMainFrame::~CMainFrame() { platform::RegistryWithdraw(self_); }

void CMainFrame::OnCreate() {
  gameWindow_ = platform::FindWindowByTitle(kGameWindowTitle);
  if (gameWindow_ == 0) return PostClose();  // started by hand: end without a word
  message_ = platform::RegisterWindowMessageId(kRelayMessageName);
  if (message_ == 0) return PostClose();
  engine_ = SpeechEngineCreate();
  if (!engine_) {
    platform::PostWindowMessage(gameWindow_, message_, kRelayGone, 0);
    return PostClose();
  }
  edit_ = new QPlainTextEdit(this);
  edit_->setGeometry(10, 10, 790, 390);
  edit_->hide();
  // The title is in place before the game, told by code 1, looks for it.
  setWindowTitle(kRelayWindowTitle);
  self_ = platform::RegistryPublish(
      kRelayWindowTitle, [this](uint32_t message, uintptr_t wparam, intptr_t) { OnVoxlink(message, wparam); });
  if (self_ == 0) {
    platform::PostWindowMessage(gameWindow_, message_, kRelayGone, 0);
    return PostClose();
  }
  platform::PostWindowMessage(gameWindow_, message_, kRelaySpeak, 0);
  timer_.start(kTimerPeriodMs, this);
}

void CMainFrame::OnVoxlink(uint32_t message, uintptr_t code) {
  if (message != message_ || closing_) return;
  if (code == kRelaySpeak) {
    // The clipboard text replaces the whole content. No text there (nobody owns the
    // clipboard, or it was emptied) says nothing: pasting from an unowned clipboard
    // brought the relay down.
    const std::string text = platform::ClipboardText();
    if (text.empty()) return;
    edit_->setPlainText(QString::fromStdString(text));
    engine_->Speak(text);
  } else if (code == kRelayQuit) {
    PostClose();
  }
}

void CMainFrame::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) return QWidget::timerEvent(event);
  if (++ticks_ < kTicksPerCheck) return;
  ticks_ = 0;
  gameWindow_ = platform::FindWindowByTitle(kGameWindowTitle);
  if (gameWindow_ == 0) PostClose();
}

void CMainFrame::PostClose() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closing_) return event->accept();
  closing_ = true;
  timer_.stop();
  platform::RegistryWithdraw(self_);
  self_ = 0;
  engine_.reset();
  if (gameWindow_ != 0) platform::PostWindowMessage(gameWindow_, message_, kRelayGone, 0);
  event->accept();
  QCoreApplication::quit();
}
