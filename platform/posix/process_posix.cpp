#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

bool ProcessLaunchHidden(const std::string& path) {
  if (path.empty()) return false;
  // Everything the children need is made before fork: only async-signal-safe calls follow.
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return false;
  int report[2];  // the grandchild's exec errno, or EOF when exec succeeded
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(devNull);
    return false;
  }
  pid_t child = ::fork();
  if (child == 0) {
    // The middle child starts a new session and leaves at once, so the program is
    // adopted by init and never becomes our zombie.
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      int keep = report[1];
      // Close every inherited descriptor but the report pipe (close-on-exec).
      if (keep > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(keep - 1), 0u);
      ::syscall(SYS_close_range, static_cast<unsigned>(keep + 1), ~0u, 0u);
      ::execv(argv[0], argv);
      int err = errno;
      (void)!::write(keep, &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  ::close(devNull);
  ::close(report[1]);
  bool ok = child > 0;
  if (ok) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {}
    ok = ok && n == 0;
  }
  ::close(report[0]);
  return ok;
}

}  // namespace platform
