#pragma once
// A program run by a test, with its standard input and output on pipes.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kvtest {

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
  std::string pending;
};

// errorsPath: a file that takes its standard error (else it shares the test's).
[[nodiscard]] Child Spawn(const std::vector<std::string>& argv, const std::string& errorsPath = {});
bool WriteLine(Child& child, std::string_view line);
// Reads lines until one starts with prefix; false on timeout or end of output.
bool WaitForLine(Child& child, std::string_view prefix, int timeoutMs, std::string* line = nullptr);
// Reads lines into lines until one contains needle (kept too); false on timeout or end of output.
bool ReadLinesUntil(Child& child, std::string_view needle, int timeoutMs, std::vector<std::string>& lines);
// Waits for the child to end; false on timeout. status gets its exit code.
bool WaitExit(Child& child, int timeoutMs, int* exitCode = nullptr);
void Kill(Child& child);

// True while process pid runs (a zombie counts as ended).
[[nodiscard]] bool ProcessAlive(pid_t pid);
// Waits until pid has ended; false on timeout.
bool WaitProcessGone(pid_t pid, int timeoutMs);
// Milliseconds on a monotonic clock.
[[nodiscard]] long NowMs();

}  // namespace kvtest
