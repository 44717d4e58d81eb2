/*
 * Works out a player's folders from the environment and, on request, makes them. FindPlayerFolders
 * looks up the home folder once, lets Base choose between each variable and its default, and
 * appends kName. It creates nothing; that is left to MakeFolders.
 */
#include "platform/player_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

constexpr const char* kName = "kickvox/";

std::string Home() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// $name when it is an absolute path, else home + fallback.
std::string Base(const char* name, const std::string& home, const char* fallback) {
  const char* value = std::getenv(name);
  // With home "/home/p" and XDG_DATA_HOME unset or relative, the data base becomes
  // "/home/p/.local/share/".
  std::string base = value && value[0] == '/' ? value : home.empty() ? "" : home + fallback;
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

bool IsFolder(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

PlayerFolders FindPlayerFolders() {
  const std::string home = Home();
  PlayerFolders f;
  const std::string config = Base("XDG_CONFIG_HOME", home, "/.config");
  const std::string data = Base("XDG_DATA_HOME", home, "/.local/share");
  // No home is passed, so an unset variable gives "" and leads to the cache folder, as does a
  // runtime folder that does not exist.
  std::string runtime = Base("XDG_RUNTIME_DIR", "", "");
  if (runtime.empty() || !IsFolder(runtime)) runtime = Base("XDG_CACHE_HOME", home, "/.cache");
  // All or nothing: one missing base leaves all three empty.
  if (config.empty() || data.empty() || runtime.empty()) return f;
  f.config = config + kName;
  f.data = data + kName;
  f.runtime = runtime + kName;
  return f;
}

bool MakeFolders(const std::string& dir) {
  if (dir.empty() || dir[0] != '/') return false;
  // The search starts at 1 to skip the root: "/a/b/c" makes "/a" and "/a/b" here, and the last
  // part below.
  for (std::size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST also comes back for a plain file, so the kind is checked last.
  return IsFolder(dir);
}

}  // namespace platform
