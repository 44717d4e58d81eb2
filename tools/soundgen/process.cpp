/*
 * Starts a program directly, without a shell, and waits for it to end. Its output and errors are
 * appended to the log, and only a normal exit with status 0 counts as success.
 */
#include "tools/soundgen/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace soundgen {

bool RunTool(const std::vector<std::string>& argv, const std::string& logPath) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // argv must name the program first and stay unchanged until the spawn, as only pointers are
  // kept.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Comes after the log is opened, so errors go there too.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait, which then starts again.
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace soundgen
