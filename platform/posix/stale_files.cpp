// Files that a killed program left behind, and existence checks that open nothing.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

// The six characters mkstemp puts in place of "XXXXXX".
bool IsTemporarySuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

int RemoveStaleTemporaries(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  int removed = 0;
  const uid_t me = ::getuid();
  while (dirent* e = ::readdir(d)) {
    const std::string_view entry(e->d_name);
    // Name, a dot and six characters: for "save.dat" (8) only entries of 15 characters pass, such
    // as "save.dat.a1B2c3".
    if (entry.size() != name.size() + 7 || entry[name.size()] != '.') continue;
    if (::strncasecmp(e->d_name, name.data(), name.size()) != 0) continue;
    if (!IsTemporarySuffix(entry.substr(name.size() + 1))) continue;
    // Joined without a separator, so dir must end in '/' or be empty for the current directory.
    const std::string path = dir + std::string(entry);
    struct stat st;
    // Links, folders and other users' files are left alone, even when their names match.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace platform
