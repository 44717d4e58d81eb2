#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QThread>

#include "platform/clipboard.h"

namespace platform {

namespace {
// How long a read waits for the news of a new clipboard owner: 20 x 10 ms.
constexpr int kOwnerNewsTries = 20;
constexpr int kOwnerNewsWaitMs = 10;
}  // namespace

void ClipboardSetText(std::string_view text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return {};
  QString text = clipboard->text();
  // On X11 a request carries the time of this program's last X event, and an owner
  // refuses one older than its taking of the clipboard (a game that copied on a key press
  // while the hidden relay saw nothing for minutes). The server's notice of that new owner
  // is already on its way here and brings the newer time: take it, then ask again. Only
  // the window system's events run meanwhile, no sockets and no keys.
  for (int i = 0; text.isEmpty() && i < kOwnerNewsTries; ++i) {
    QThread::msleep(kOwnerNewsWaitMs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    text = clipboard->text();
  }
  return text.toStdString();
}

}  // namespace platform
