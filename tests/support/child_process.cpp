/*
 * Runs programs for tests and talks to them line by line, each wait bounded by a deadline on the
 * monotonic clock. Spawn hands back a Child; the reading functions collect raw bytes in its
 * pending buffer and cut whole lines from it, leaving the rest for the next call. WaitExit reaps
 * the process and clears pid. Kill ends what still runs and closes the pipes, so it is needed even
 * after a successful WaitExit.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kvtest {

long NowMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Both parts are cut to whole milliseconds: 12 s and 345678901 ns give 12345.
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// If a pipe cannot be made, the Child comes back with pid -1. A program that cannot be executed
// still yields a valid pid and shows up later as exit code 127.
Child Spawn(const std::vector<std::string>& argv, const std::string& errorsPath) {
  // A child that has died makes a write fail, not end the test that drives it: the test
  // then says what the child reported.
  ::signal(SIGPIPE, SIG_IGN);
  Child child;
  int toChild[2], fromChild[2];
  // Close-on-exec keeps these descriptors out of the started program; the dup2 copies on 0 and 1
  // do not inherit the flag. Without it the child would hold the write end of its own input and
  // never see it end.
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return child;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    if (!errorsPath.empty()) {
      const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // _exit skips the exit handlers and stream flushing that the forked copy shares with the
      // test.
      if (errors < 0) ::_exit(127);
      ::dup2(errors, 2);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  child.in = toChild[1];
  child.out = fromChild[0];
  return child;
}

bool WriteLine(Child& child, std::string_view line) {
  std::string text(line);
  text += '\n';
  return ::write(child.in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

namespace {

// Reads what the child wrote until the deadline; false on timeout or end of output.
bool ReadMore(Child& child, long deadline) {
  const long left = deadline - NowMs();
  if (left <= 0) return false;
  pollfd p{child.out, POLLIN, 0};
  // Zero is a timeout and a negative value an error such as an interrupting signal; the caller
  // loops and the check above ends it.
  if (::poll(&p, 1, static_cast<int>(left)) <= 0) return true;  // the deadline is checked again
  char buffer[4096];
  const ssize_t n = ::read(child.out, buffer, sizeof buffer);
  if (n <= 0) return false;
  child.pending.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// The next whole line the child wrote, if there is one.
bool TakeLine(Child& child, std::string& line) {
  // With "ok\nrea" pending, the line is "ok" and "rea" waits for the bytes that complete it.
  const std::size_t nl = child.pending.find('\n');
  if (nl == std::string::npos) return false;
  line = child.pending.substr(0, nl);
  child.pending.erase(0, nl + 1);
  return true;
}

}  // namespace

bool WaitForLine(Child& child, std::string_view prefix, int timeoutMs, std::string* line) {
  const long deadline = NowMs() + timeoutMs;
  std::string got;
  // Lines already buffered are tried before the clock is looked at, so an earlier arrival is found
  // even with a timeout of 0. Lines that do not match are dropped.
  do {
    while (TakeLine(child, got)) {
      if (got.compare(0, prefix.size(), prefix) == 0) {
        if (line) *line = got;
        return true;
      }
    }
  } while (ReadMore(child, deadline));
  return false;
}

bool ReadLinesUntil(Child& child, std::string_view needle, int timeoutMs, std::vector<std::string>& lines) {
  const long deadline = NowMs() + timeoutMs;
  std::string got;
  do {
    while (TakeLine(child, got)) {
      lines.push_back(got);
      if (got.find(needle) != std::string::npos) return true;
    }
  } while (ReadMore(child, deadline));
  return false;
}

bool WaitExit(Child& child, int timeoutMs, int* exitCode) {
  const long deadline = NowMs() + timeoutMs;
  // A child already reaped counts as ended, and exitCode is then left untouched.
  while (child.pid > 0) {
    int status = 0;
    pid_t r = ::waitpid(child.pid, &status, WNOHANG);
    if (r == child.pid) {
      if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      // Once reaped, the number may be given to another process, so Kill must not signal it.
      child.pid = -1;
      break;
    }
    if (NowMs() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void Kill(Child& child) {
  if (child.pid > 0) {
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, nullptr, 0);
    child.pid = -1;
  }
  if (child.in >= 0) ::close(child.in);
  if (child.out >= 0) ::close(child.out);
  child.in = child.out = -1;
}

bool ProcessAlive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The name in parentheses may itself hold ")" or spaces, hence the search from the end. In "42
  // (a) b) Z" the last one is at 8 and the state letter at 10.
  std::size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z' && text[paren + 2] != 'X';
}

bool WaitProcessGone(pid_t pid, int timeoutMs) {
  const long deadline = NowMs() + timeoutMs;
  while (ProcessAlive(pid)) {
    if (NowMs() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace kvtest
