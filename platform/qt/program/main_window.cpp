#include "platform/qt/program/main_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "game/partner/partner.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/audio.h"
#include "platform/keys.h"
#include "platform/network_wait.h"
#include "platform/qt/keymap.h"
#include "platform/registry.h"
#include "platform/trace.h"

DevivavDlg* DevivavDlg::instance = nullptr;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Kickvox");
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel("Kickvox\nAn audio football game for blind and visually impaired players.", this);
  text->setFocusPolicy(Qt::StrongFocus);  // screen readers read the focused text
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

DevivavDlg::DevivavDlg() {
  instance = this;
  setWindowTitle(kMainWindowTitle);
  // 143 x 140 dialog units of an 8-point dialog font: the picture's own size.
  setFixedSize(215, 228);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  background_.load(":/kickvox/background.bmp");
  setWindowIcon(QIcon(background_));
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [] {
    platform::AudioPoll();
    // A network wait holds the game still, as a blocking call would.
    if (!platform::InNetworkWait()) OnTimer(platform::kGameTimerId);
  });
  qApp->installEventFilter(this);
  // A service request's wait serves the window (keys are held), not the sockets.
  platform::SetWaitPump([] {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeSocketNotifiers);
  });
}

DevivavDlg::~DevivavDlg() {
  platform::SetWaitPump({});
  qApp->removeEventFilter(this);
  platform::RegistryWithdraw(published_);
  instance = nullptr;
}

bool DevivavDlg::Initialise() {
  // Published first, so that a relay started later finds the window by its title.
  published_ = platform::RegistryPublish(
      kMainWindowTitle, [this](uint32_t message, uintptr_t wparam, intptr_t) { OnRegistered(message, wparam); });
  OnInitDialog();
  return !closeRequested_;
}

void DevivavDlg::OnRegistered(uint32_t message, uintptr_t wparam) {
  WindowMessage m;
  m.kind = MessageKind::Registered;
  m.id = message;
  m.wparam = wparam;
  PreTranslateMessage(m);
}

bool DevivavDlg::StartTimer(int periodMs) {
  timer_.start(periodMs);
  return timer_.isActive();
}

void DevivavDlg::StopTimer() { timer_.stop(); }

void DevivavDlg::RequestClose() {
  if (!closeRequested_) platform::TraceMark("exit");
  closeRequested_ = true;
  QMetaObject::invokeMethod(
      this, [this] { done(0); }, Qt::QueuedConnection);
}

void DevivavDlg::Fail() {
  failed_ = true;
  RequestClose();
}

platform::ChatControls* DevivavDlg::CreateChatControls() {
  const QRect client = rect();
  chat_.listCaption = new QLabel("List of messages:", this);
  chat_.listCaption->setGeometry(5, 5, 145, 20);
  chat_.messages = new QTextEdit(this);
  chat_.messages->setReadOnly(true);
  chat_.messages->setGeometry(client.left() + 5, 30, client.width() - 10, 70);
  chat_.sendCaption = new QLabel("Send message:", this);
  chat_.sendCaption->setGeometry(5, 105, 145, 20);
  chat_.input = new QTextEdit(this);
  chat_.input->setGeometry(client.left() + 5, 130, client.width() - 10, 70);
  chat_.listCaption->setBuddy(chat_.messages);
  chat_.sendCaption->setBuddy(chat_.input);
  // Screen readers name each box by its caption.
  chat_.messages->setAccessibleName("List of messages");
  chat_.input->setAccessibleName("Send message");
  // Plain text only: neither a partner's line nor a paste is read as markup.
  chat_.messages->setAcceptRichText(false);
  chat_.input->setAcceptRichText(false);
  chat_.messages->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  for (QWidget* w : {static_cast<QWidget*>(chat_.listCaption), static_cast<QWidget*>(chat_.messages),
                     static_cast<QWidget*>(chat_.sendCaption), static_cast<QWidget*>(chat_.input)})
    w->hide();
  return &chat_;
}

bool DevivavDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QDialog::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // X11 and Wayland send a release before every auto-repeated press; a held key has
  // no key-up until it is let go.
  if (type == QEvent::KeyRelease && key->isAutoRepeat()) return true;
  const bool shiftF10 = key->key() == Qt::Key_F10 && (key->modifiers() & Qt::ShiftModifier);
  if (key->key() == Qt::Key_Menu || shiftF10) {
    if (type == QEvent::KeyPress) ShowSystemMenu(mapToGlobal(QPoint(10, 10)));
    return true;
  }
  const platform::QtKey k = platform::TranslateQtKey(*key);
  if (k.system) return QDialog::eventFilter(watched, event);
  WindowMessage m;
  m.kind = type == QEvent::KeyPress ? MessageKind::KeyDown : MessageKind::KeyUp;
  m.key = k.vk;
  m.keyDataHigh = platform::KeyDataHighWord(k.scan, k.extended, key->isAutoRepeat() || type == QEvent::KeyRelease);
  if (type == QEvent::KeyRelease) m.keyDataHigh |= 0x8000u;
  // Text typed into the chat's box is the box's, wait or not.
  const bool typed = game.chatMode && !ChatTakesKey(m);
  if (platform::InNetworkWait() && !typed) {
    platform::HoldKey({m.key, m.keyDataHigh});
    DeliverHeldKeysLater();
    return true;
  }
  if (PreTranslateMessage(m)) return true;
  // A chat box never types Tab: the line goes to the partner and is read aloud, where a
  // tab is only noise. (The dialog's own Tab would move the focus without the partner
  // hearing it, so the key does nothing here.)
  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  if (tab && (watched == chat_.input || watched == chat_.messages)) return true;
  return QDialog::eventFilter(watched, event);
}

void DevivavDlg::DeliverHeldKeysLater() {
  QTimer::singleShot(20, this, [this] {
    if (platform::InNetworkWait()) {
      DeliverHeldKeysLater();
      return;
    }
    for (const platform::HeldKey& k : platform::TakeHeldKeys()) {
      WindowMessage m;
      m.kind = (k.keyDataHigh & 0x8000u) ? MessageKind::KeyUp : MessageKind::KeyDown;
      m.key = k.key;
      m.keyDataHigh = k.keyDataHigh;
      PreTranslateMessage(m);
    }
  });
}

void DevivavDlg::paintEvent(QPaintEvent*) {
  {
    QPainter painter(this);
    if (!background_.isNull()) painter.drawPixmap(rect(), background_, background_.rect());
  }
  OnPaint();
}

void DevivavDlg::contextMenuEvent(QContextMenuEvent* event) { ShowSystemMenu(event->globalPos()); }

void DevivavDlg::ShowSystemMenu(const QPoint& globalPos) {
  QMenu menu(this);
  menu.addAction("&Close", this, [this] { close(); });
  menu.addSeparator();
  menu.addAction("&About Kickvox...", this, [this] {
    CAboutDlg about(this);
    about.exec();
  });
  menu.exec(globalPos);
}

void DevivavDlg::closeEvent(QCloseEvent* event) {
  closeRequested_ = true;
  QDialog::closeEvent(event);
}
