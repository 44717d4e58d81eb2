#pragma once
// Private to the registry: the socket directory, the names of window sockets and the
// message record, shared by the posix part (find, post, send) and the Qt part (publish).
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/window.h"

namespace platform::registry {

// One message on the wire; each message travels on its own connection.
struct Wire {
  uint32_t magic;
  uint32_t message;
  uint64_t wparam;
  int64_t lparam;
  uint32_t flags;
  uint32_t reserved;
};
inline constexpr uint32_t kMagic = 0x4B564D31;  // "KVM1"
inline constexpr uint32_t kFlagSend = 1;        // the sender waits for one acknowledging byte
inline constexpr int kSendTimeoutMs = 5000;
inline constexpr int kReadTimeoutMs = 250;  // a connected peer must deliver its record in time

// The private socket directory, created on first use; "" when it is missing or unsafe
// (not a directory we own with mode 0700).
[[nodiscard]] std::string Directory();
// pid and a per-process serial make a handle that names the same window in every process.
[[nodiscard]] WindowHandle MakeHandle(pid_t pid, uint32_t serial);
// "<dir>/<pid>.<serial>.<title in hex>", "" when it does not fit a socket address.
[[nodiscard]] std::string SocketPath(const std::string& dir, WindowHandle window, const char* title);
// The socket of a handle, "" when no such window is published.
[[nodiscard]] std::string PathOf(WindowHandle window);

// A listening socket bound to path (mode 0600), non-blocking; -1 on failure.
[[nodiscard]] int Listen(const std::string& path);
// Accepts the waiting connections from the same user and reads what has arrived, without
// ever waiting. Returns a connection whose record is complete (to acknowledge a send,
// then close), -1 when none is ready, -2 when a connection was dropped (malformed record,
// closed early, or silent for kReadTimeoutMs).
[[nodiscard]] int ReceiveOne(int listenFd, Wire& wire);
// Whether connections on listenFd still owe their record: call ReceiveOne again soon.
[[nodiscard]] bool AwaitingRecords(int listenFd);
// Closes the connections still owing a record, before listenFd itself closes.
void DropAwaiting(int listenFd);
void Acknowledge(int connFd);

// Connects to path and writes the record; with wait, reads the acknowledgement.
bool DeliverToPath(const std::string& path, const Wire& wire, bool wait);

// How a send waits for its acknowledgement: by default poll(); the Qt part installs
// a nested event loop so the sender can serve the receiver's clipboard requests meanwhile.
using WaitHook = bool (*)(int fd, int timeoutMs);
void SetWaitHook(WaitHook hook);

}  // namespace platform::registry
