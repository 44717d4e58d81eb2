// Publishing titled windows: each one listens on its socket through a QSocketNotifier
// on the Qt event loop of the thread that published it.
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/posix/registry_wire.h"
#include "platform/registry.h"

namespace platform {
namespace {

struct Published {
  int fd = -1;
  std::string path;
  std::unique_ptr<QSocketNotifier> notifier;
  WindowMessageHandler handler;
  bool dispatching = false;
  bool retryQueued = false;  // a record is on its way: look again shortly
};

constexpr int kRetryMs = 5;

std::map<WindowHandle, std::unique_ptr<Published>> windows;
uint32_t nextSerial = 1;
int sendsWaiting = 0;

void SetListening(Published& w) {
  if (w.notifier) w.notifier->setEnabled(sendsWaiting == 0 && !w.dispatching);
}

void Close(Published& w) {
  if (w.notifier) {
    w.notifier->setEnabled(false);
    w.notifier.release()->deleteLater();  // may be inside its own activation
  }
  if (w.fd >= 0) {
    registry::DropAwaiting(w.fd);
    ::unlink(w.path.c_str());
    ::close(w.fd);
    w.fd = -1;
  }
}

void Drain(WindowHandle handle);

// Records still on their way come on their own connections, which the loop does not
// watch: look again shortly instead of waiting for them here.
void RetryLater(WindowHandle handle, Published& w) {
  if (!registry::AwaitingRecords(w.fd) || w.retryQueued) return;
  w.retryQueued = true;
  QTimer::singleShot(kRetryMs, [handle] {
    auto again = windows.find(handle);
    if (again == windows.end()) return;
    again->second->retryQueued = false;
    // A handler still running goes on draining by itself when it returns.
    if (!again->second->dispatching) Drain(handle);
  });
}

// Runs the handler on one message; false when the window went away meanwhile.
bool Deliver(WindowHandle handle, Published& w, const registry::Wire& wire, int conn) {
  // No nested delivery while the handler runs (it may run a local event loop).
  w.dispatching = true;
  SetListening(w);
  WindowMessageHandler handler = w.handler;
  handler(wire.message, static_cast<uintptr_t>(wire.wparam), static_cast<intptr_t>(wire.lparam));
  if (wire.flags & registry::kFlagSend) registry::Acknowledge(conn);
  ::close(conn);
  auto again = windows.find(handle);
  if (again == windows.end()) return false;
  again->second->dispatching = false;
  SetListening(*again->second);
  return true;
}

// Handles every message waiting on the window's socket, in arrival order.
void Drain(WindowHandle handle) {
  for (;;) {
    auto it = windows.find(handle);
    if (it == windows.end() || it->second->fd < 0 || sendsWaiting > 0) return;
    Published& w = *it->second;
    registry::Wire wire{};
    const int conn = registry::ReceiveOne(w.fd, wire);
    if (conn == -1) {
      RetryLater(handle, w);
      return;
    }
    if (conn == -2) continue;
    if (!Deliver(handle, w, wire, conn)) return;
  }
}

// While this thread waits for another window's answer, our own windows hold their
// messages (as a sending window does), but the rest of the event loop runs: the
// receiver may be asking us for the clipboard we have just filled.
bool WaitServingEvents(int fd, int timeoutMs) {
  ++sendsWaiting;
  for (auto& [handle, w] : windows) SetListening(*w);
  QEventLoop loop;
  QSocketNotifier answer(fd, QSocketNotifier::Read);
  bool answered = false;
  QObject::connect(&answer, &QSocketNotifier::activated, &loop, [&] {
    answered = true;
    loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  --sendsWaiting;
  for (auto& [handle, w] : windows) {
    SetListening(*w);
    // Messages that came in meanwhile are handled once control is back in the loop.
    if (sendsWaiting == 0) {
      WindowHandle h = handle;
      QTimer::singleShot(0, [h] { Drain(h); });
    }
  }
  return answered;
}

}  // namespace

WindowHandle RegistryPublish(const char* title, WindowMessageHandler handler) {
  if (!title || !handler) return 0;
  const std::string dir = registry::Directory();
  if (dir.empty() || nextSerial > 0xFFFFFFu) return 0;
  WindowHandle handle = registry::MakeHandle(::getpid(), nextSerial++);
  auto w = std::make_unique<Published>();
  w->path = registry::SocketPath(dir, handle, title);
  if (w->path.empty()) return 0;
  w->fd = registry::Listen(w->path);
  if (w->fd < 0) return 0;
  w->handler = std::move(handler);
  w->notifier = std::make_unique<QSocketNotifier>(w->fd, QSocketNotifier::Read);
  QObject::connect(w->notifier.get(), &QSocketNotifier::activated, [handle] { Drain(handle); });
  registry::SetWaitHook(WaitServingEvents);
  windows[handle] = std::move(w);
  return handle;
}

void RegistryWithdraw(WindowHandle window) {
  auto it = windows.find(window);
  if (it == windows.end()) return;
  Close(*it->second);
  windows.erase(it);
}

}  // namespace platform
