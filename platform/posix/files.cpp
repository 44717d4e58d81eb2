/*
 * Reads, replaces, moves, lists and removes files through POSIX calls, and finds files whose names
 * were asked for in another letter case or with backslashes. Failed system calls show only in the
 * return value, and nothing is kept between calls. MoveFileNoReplace builds on the rest: where a
 * rename cannot cross file systems, it reads the source whole and passes the bytes to
 * WriteFileReplacing, which fills a temporary file beside the target and renames it into place.
 */
#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name ignoring ASCII case; "" when none.
std::string MatchIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

// dir is joined as it stands, so it needs its trailing '/'. With "/game/" and "Data\INTRO.WAV", a
// file stored as data/intro.wav gives "/game/data/intro.wav".
std::string ResolveGamePath(std::string_view dir, std::string_view relative) {
  if (dir.size() + relative.size() > kMaxPathChars) return {};
  std::string path(dir);
  std::string rel(relative);
  for (char& c : rel)
    if (c == '\\') c = '/';
  std::string exact = path + rel;
  if (Exists(exact)) return exact;
  // Walk component by component, keeping exact matches and falling back to any case.
  std::size_t start = 0;
  // With a trailing '/', start reaches rel.size(): the last part is then empty and the loop ends
  // at the break.
  while (start <= rel.size()) {
    std::size_t slash = rel.find('/', start);
    std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      std::string candidate = path + part;
      if (!Exists(candidate)) {
        // Without a match the part stays as written, so the path of a file yet to be made comes
        // back too; the result need not exist.
        std::string match = MatchIgnoringCase(path, part);
        if (!match.empty()) candidate = path + match;
      }
      path = candidate;
    }
    if (slash == std::string::npos) break;
    path += '/';
    start = slash + 1;
  }
  return path;
}

int64_t ReadFileInto(const std::string& path, uint8_t* buffer, std::size_t max) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  // Checked on the open descriptor, so the file tested is the very one read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  std::size_t total = 0;
  while (total < max) {
    ssize_t n = ::read(fd, buffer + total, max - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return static_cast<int64_t>(total);
}

bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, std::size_t size) {
  // The temporary file lies in the target's folder because rename works only within one file
  // system. mkstemp fills in the X's and creates it readable and writable by its owner alone, a
  // mode the target then takes on.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The bytes must be on disk before the rename, or a crash could leave the new name with
  // incomplete content.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk only with its folder.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }

}  // namespace platform

namespace platform {
namespace {

// The whole of a regular file; false when it is not one or cannot be read.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  // With O_NOFOLLOW a symbolic link fails to open, so a move across file systems does not turn a
  // link into a copy of its target.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  uint8_t chunk[8192];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return ok;
}

}  // namespace

// kFailed leaves the source where it was; kCopied means the target is complete but the source
// could not be removed.
MoveResult MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (Exists(to)) return MoveResult::kFailed;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return MoveResult::kMoved;
  if (errno == EINVAL || errno == ENOSYS) {  // a file system without the no-replace rename
    if (::rename(from.c_str(), to.c_str()) == 0) return MoveResult::kMoved;
  }
  // errno is from the last rename tried; only a move between file systems (EXDEV) goes on to the
  // copy.
  if (errno != EXDEV) return MoveResult::kFailed;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(from, bytes) || Exists(to) || !WriteFileReplacing(to, bytes.data(), bytes.size()))
    return MoveResult::kFailed;
  return ::unlink(from.c_str()) == 0 ? MoveResult::kMoved : MoveResult::kCopied;
}

// An empty list means either an empty folder or one that cannot be opened; the order is whatever
// readdir gives.
std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

// The pages start zero-filled. A size of 0 makes mmap fail and gives nullptr; FreeFileImage needs
// the same size again.
uint8_t* AllocateFileImage(std::size_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void FreeFileImage(uint8_t* image, std::size_t size) {
  if (image) ::munmap(image, size);
}

}  // namespace platform
