#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The current directory with the links it was reached through, as a shell keeps it.
std::string CurrentDirectory() {
  const char* pwd = std::getenv("PWD");
  if (pwd && pwd[0] == '/' && SameFile(pwd, ".")) return pwd;
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
  return {};
}

// "." and ".." and repeated slashes removed by text alone, as the player reads the path.
std::string CleanPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out.append("/").append(p);
  return out.empty() ? "/" : out;
}

std::string DirectoryOf(const std::string& file) {
  const std::string clean = CleanPath(file);
  const std::size_t slash = clean.rfind('/');
  return slash == 0 ? "/" : clean.substr(0, slash) + "/";
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  const std::string cwd = CurrentDirectory();
  if (cwd.empty()) return {};
  std::string out = cwd;
  out.append("/").append(path);
  return out;
}

bool Executable(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FromProcSelfExe() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return DirectoryOf(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

// The folders of the installed layout as seen from the programs' folder (set by the build).
#ifndef KV_DATA_FROM_PROGRAMS
#define KV_DATA_FROM_PROGRAMS "../share/games/kickvox"
#endif
#ifndef KV_HELPERS_FROM_PROGRAMS
#define KV_HELPERS_FROM_PROGRAMS "../lib/games/kickvox"
#endif

// Every tree of the game has the folder of the menu sounds.
bool HoldsSounds(const std::string& dir) {
  struct stat s {};
  return ::stat((dir + "menu").c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool Locate(const std::string& programDir, GameLocation& where) {
  if (programDir.empty()) return false;
  const std::string data = DirectoryOf(programDir + KV_DATA_FROM_PROGRAMS "/x");
  if (HoldsSounds(data)) {
    where = {data, DirectoryOf(programDir + KV_HELPERS_FROM_PROGRAMS "/x")};
    return true;
  }
  if (HoldsSounds(programDir)) {
    where = {programDir, programDir};
    return true;
  }
  return false;
}

}  // namespace

GameLocation LocateGame(std::string_view argv0) {
  const std::string invoked = InvokedProgramDirectory(argv0);
  GameLocation where;
  if (Locate(invoked, where) || Locate(FromProcSelfExe(), where)) return where;
  return {invoked, invoked};
}

std::string InvokedProgramDirectory(std::string_view argv0) {
  const std::string name(argv0);
  if (name.find('/') != std::string::npos) {
    const std::string path = Absolute(name);
    if (!path.empty() && Executable(path)) return DirectoryOf(path);
  } else if (!name.empty()) {
    // A bare name was found on PATH: the first folder that holds it, as the shell searched.
    const char* env = std::getenv("PATH");
    const std::string search = env ? env : "";
    std::size_t at = 0;
    while (at <= search.size()) {
      const std::size_t colon = search.find(':', at);
      std::string candidate = search.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
      if (candidate.empty()) candidate.push_back('.');  // an empty entry means the working directory
      candidate.append("/").append(name);
      const std::string path = Absolute(candidate);
      if (!path.empty() && Executable(path)) return DirectoryOf(path);
      if (colon == std::string::npos) break;
      at = colon + 1;
    }
  }
  return FromProcSelfExe();
}

}  // namespace platform
