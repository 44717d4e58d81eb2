/*
 * Windows of different processes find each other through socket files in one private directory:
 * each file name carries pid, serial and title, so a lookup by handle or title is a directory
 * scan. Posting or sending turns the handle into a path, connects and writes one fixed-size
 * record; a send then waits for one byte back. The receiving side calls Listen, then ReceiveOne
 * repeatedly, and owns each connection it gets back. Connections with an unfinished record stay
 * between calls in one list shared by all listeners; it has no lock, so calls that touch it must
 * not overlap.
 */
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <string_view>
#include <time.h>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/registry_wire.h"

namespace platform {
namespace registry {
namespace {

WaitHook waitHook = nullptr;
constexpr const char* kFallbackVariable = "KICKVOX_RUNTIME_DIR";

// A connection accepted whose record has not fully arrived yet.
struct Awaiting {
  int listenFd;
  int fd;
  int64_t deadlineMs;
  // Bytes of wire filled so far; the next recv continues at this offset.
  std::size_t got;
  Wire wire;
};
std::vector<Awaiting> awaiting;

// Monotonic, so setting the wall clock neither expires nor extends a deadline.
int64_t NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Two digits for each byte keep '/' and '.' in a title out of the file name: "A/" becomes "412f".
// An empty title gives an empty string.
std::string Hex(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// True when path is a real directory (no symlink) of this user that nobody else may enter.
bool PrivateDirectory(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 &&
      (errno != ENOENT || ::mkdir(path.c_str(), 0700) != 0 || ::lstat(path.c_str(), &st) != 0))
    return false;
  // Any group or other permission bit refuses the directory: 0700 & 077 is 0, while 0750 leaves
  // 050.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  // The >= keeps one byte for the terminating zero: with Linux's 108-byte sun_path the longest
  // path is 107 bytes.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

// A connected socket to path, -1 when nobody listens there (errnoOut tells why).
int Connect(const std::string& path, int& errnoOut) {
  // errnoOut is written only when connect itself fails. Callers start it at 0, so an unusable path
  // or a failed socket call never looks like ECONNREFUSED and removes no file.
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    errnoOut = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// Parses "<pid>.<serial>.<hex>" into its handle and hex title; false for other names.
bool ParseName(const char* name, WindowHandle& window, std::string_view& hexTitle) {
  // "1234.7.4869" gives pid 1234, serial 7 and title "4869"; "." and ".." fail at the first check
  // because they have no digits. hexTitle points into name and lives no longer than the directory
  // entry.
  char* end = nullptr;
  unsigned long pid = std::strtoul(name, &end, 10);
  if (end == name || *end != '.') return false;
  const char* serialStart = end + 1;
  unsigned long serial = std::strtoul(serialStart, &end, 10);
  if (end == serialStart || *end != '.') return false;
  window = MakeHandle(static_cast<pid_t>(pid), static_cast<uint32_t>(serial));
  hexTitle = end + 1;
  return true;
}

bool WaitByPoll(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  // Also true for a hang-up or an error; the caller's recv then tells an acknowledgement from a
  // closed connection.
  return r > 0;
}

}  // namespace

std::string Directory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string dir = std::string(runtime) + "/kickvox";
    // Once XDG_RUNTIME_DIR is an absolute path it decides alone: a refused folder gives "" and the
    // temporary folders are not tried.
    return PrivateDirectory(dir) ? dir : std::string{};
  }
  // A fallback made earlier by this process or by the game that started it.
  if (const char* made = std::getenv(kFallbackVariable); made && made[0] == '/' && PrivateDirectory(made)) return made;
  const char* tmp = std::getenv("TMPDIR");
  const std::string shared = (tmp && tmp[0] == '/') ? tmp : "/tmp";
  const std::string dir = shared + "/kickvox-" + std::to_string(::geteuid());
  if (PrivateDirectory(dir)) return dir;
  // Anyone may create that name first in a shared folder: then we use a fresh private
  // one, handed to the programs we start (the relay) through the environment.
  std::string fresh = dir + "-XXXXXX";
  if (!::mkdtemp(fresh.data()) || !PrivateDirectory(fresh)) {
    std::fprintf(stderr, "kickvox: %s is not ours and no private folder could be made: windows cannot be found\n",
                 dir.c_str());
    return {};
  }
  std::fprintf(stderr, "kickvox: %s is not a private folder of ours; windows are published in %s\n", dir.c_str(),
               fresh.c_str());
  ::setenv(kFallbackVariable, fresh.c_str(), 1);
  return fresh;
}

WindowHandle MakeHandle(pid_t pid, uint32_t serial) {
  // The cast comes first so that the shift works in the handle's type, not in pid_t. Pid 1234 with
  // serial 7 gives 1234 * 16777216 + 7; serials that differ by 2^24 give the same handle.
  return (static_cast<WindowHandle>(pid) << 24) | (serial & 0xFFFFFFu);
}

std::string SocketPath(const std::string& dir, WindowHandle window, const char* title) {
  std::string path =
      dir + '/' + std::to_string(window >> 24) + '.' + std::to_string(window & 0xFFFFFFu) + '.' + Hex(title);
  // Filled only to test the length; the address itself is thrown away.
  sockaddr_un addr;
  return FillAddress(path, addr) ? path : std::string{};
}

std::string PathOf(WindowHandle window) {
  if (window == 0) return {};
  const std::string dir = Directory();
  if (dir.empty()) return {};
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      WindowHandle h;
      std::string_view hex;
      if (ParseName(e->d_name, h, hex) && h == window) {
        found = dir + '/' + e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  return found;
}

int Listen(const std::string& path) {
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return -1;
  // The listener must not block: ReceiveOne accepts until accept4 fails, which is how it notices
  // that the queue is empty.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  // bind fails on an existing name, hence the unlink before it. The mode is set before listen, so
  // nobody can connect until it is 0600.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return -1;
  }
  return fd;
}

int ReceiveOne(int listenFd, Wire& wire) {
  // Never waits: take every connection that is waiting, then whatever records have
  // arrived. A silent or slow connection is dropped after kReadTimeoutMs.
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred || cred.uid != ::geteuid()) {
      ::close(fd);
      continue;
    }
    // The deadline counts from acceptance and is not moved when part of the record arrives.
    awaiting.push_back(Awaiting{listenFd, fd, NowMs() + kReadTimeoutMs, 0, Wire{}});
  }
  const int64_t now = NowMs();
  for (std::size_t i = 0; i < awaiting.size(); ++i) {
    Awaiting& a = awaiting[i];
    if (a.listenFd != listenFd) continue;
    ssize_t n;
    do {
      n = ::recv(a.fd, reinterpret_cast<char*>(&a.wire) + a.got, sizeof a.wire - a.got, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) a.got += static_cast<std::size_t>(n);
    const bool complete = a.got == sizeof a.wire;
    // A poster may close right after writing: its bytes are read first and complete the record, so
    // end of stream is a failure only for a short one.
    const bool failed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    if (!complete && !failed && now < a.deadlineMs) continue;
    // Copied before the erase, which invalidates the reference a.
    const Awaiting done = a;
    awaiting.erase(awaiting.begin() + static_cast<std::ptrdiff_t>(i));
    if (!complete || done.wire.magic != kMagic) {
      ::close(done.fd);
      // One call reports one connection, good or dropped; entries behind it wait for the next
      // call.
      return -2;
    }
    wire = done.wire;
    return done.fd;
  }
  return -1;
}

// Bytes on an accepted connection do not make listenFd readable, and deadlines are checked only
// inside ReceiveOne, so watching listenFd alone would miss both.
bool AwaitingRecords(int listenFd) {
  for (const Awaiting& a : awaiting)
    if (a.listenFd == listenFd) return true;
  return false;
}

// Entries left behind would be taken for those of a later listener that got the same descriptor
// number.
void DropAwaiting(int listenFd) {
  // Runs backwards so that an erase shifts only entries already looked at.
  for (std::size_t i = awaiting.size(); i-- > 0;) {
    if (awaiting[i].listenFd != listenFd) continue;
    ::close(awaiting[i].fd);
    awaiting.erase(awaiting.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Acknowledge(int connFd) {
  const char done = 1;
  (void)::send(connFd, &done, 1, MSG_NOSIGNAL);
}

bool DeliverToPath(const std::string& path, const Wire& wire, bool wait) {
  int err = 0;
  // An unknown window arrives here as an empty path, which Connect refuses with err still 0.
  int fd = Connect(path, err);
  if (fd < 0) {
    if (err == ECONNREFUSED) ::unlink(path.c_str());  // its owner died without withdrawing it
    return false;
  }
  bool ok = ::send(fd, &wire, sizeof wire, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof wire);
  if (ok && wait) {
    // Success needs the byte itself: a receiver that closes without acknowledging makes recv
    // return 0. Without wait, true means only that the whole record was handed to the socket.
    char done = 0;
    ok = (waitHook ? waitHook(fd, kSendTimeoutMs) : WaitByPoll(fd, kSendTimeoutMs)) &&
         ::recv(fd, &done, 1, MSG_DONTWAIT) == 1;
  }
  ::close(fd);
  return ok;
}

void SetWaitHook(WaitHook hook) { waitHook = hook; }

}  // namespace registry

uint32_t RegisterWindowMessageId(const char* name) {
  if (!name || !*name) return 0;
  uint32_t hash = 2166136261u;  // FNV-1a: the same number for a name in every process
  for (const char* p = name; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  // Folds the hash into 0xC000 to 0xFFFF, so a real name never gets the 0 that stands for a
  // missing one; two names can still share a number.
  return 0xC000u + (hash % 0x4000u);
}

WindowHandle FindWindowByTitle(const char* title) {
  if (!title) return 0;
  const std::string dir = registry::Directory();
  if (dir.empty()) return 0;
  const std::string wanted = registry::Hex(title);
  WindowHandle found = 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  while (dirent* e = ::readdir(d)) {
    WindowHandle h;
    std::string_view hex;
    if (!registry::ParseName(e->d_name, h, hex) || hex != wanted) continue;
    // Only a socket somebody listens on is a live window; a dead owner's file goes.
    const std::string path = dir + '/' + e->d_name;
    int err = 0;
    int fd = registry::Connect(path, err);
    // The probe sends no record, so the owner's ReceiveOne drops it as closed early and returns
    // -2.
    if (fd >= 0) {
      ::close(fd);
      found = h;
      break;
    }
    if (err == ECONNREFUSED) ::unlink(path.c_str());
  }
  ::closedir(d);
  return found;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  registry::Wire wire{registry::kMagic, message, wparam, lparam, 0, 0};
  return registry::DeliverToPath(registry::PathOf(window), wire, false);
}

bool SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // The flag tells the receiver that this connection expects the acknowledging byte.
  registry::Wire wire{registry::kMagic, message, wparam, static_cast<int64_t>(lparam), registry::kFlagSend, 0};
  return registry::DeliverToPath(registry::PathOf(window), wire, true);
}

}  // namespace platform
