/*
 * Starts one Xvfb for the process, learns its display number through a pipe and exports it, so
 * programs started later, such as xdotool, inherit it.
 */
#include "tests/support/xvfb_display.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_process.h"

namespace kvtest {
namespace {

pid_t server = 0;
bool ready = false;

void StopServer() {
  // The guard matters: kill with 0 or -1 would signal a whole group of processes.
  if (server > 0) {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    server = 0;
  }
}

}  // namespace

bool EnsurePrivateDisplay() {
  if (ready) return true;
  int fds[2];
  if (::pipe(fds) != 0) return false;
  server = ::fork();
  if (server == 0) {
    ::close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The read blocks until Xvfb reports its number: "7" and a newline give ":7". If it cannot
  // start, the pipe closes and number stays empty.
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (server < 0 || number.empty()) return false;
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  std::atexit(StopServer);
  ready = true;
  return true;
}

bool Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/xdotool");
  Child tool = Spawn(args);
  int code = -1;
  const bool ended = WaitExit(tool, 5000, &code);
  Kill(tool);
  return ended && code == 0;
}

}  // namespace kvtest
