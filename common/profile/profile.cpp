#include "common/profile/profile.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace profile {
namespace {

std::string PathIn(const std::string& dir) { return dir + kFileName; }

// Reads at most max bytes; false when the file cannot be opened.
bool ReadUpTo(const std::string& path, std::size_t max, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.resize(max);
  std::size_t n = std::fread(out.data(), 1, max, f);
  std::fclose(f);
  out.resize(n);
  return true;
}

// Reads the whole file; false when it cannot be opened or fewer bytes than its length arrive.
bool ReadWhole(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return false;
  }
  out.resize(static_cast<std::size_t>(length));
  std::size_t n = std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  return n == out.size();
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// The characters before the first line feed (all of them when there is none),
// and the rest after that line feed (nothing when there is none).

}  // namespace

bool ProfileLoadNames(const std::string& dir, std::string& firstName, std::string& lastName) {
  std::string text;
  if (!ReadUpTo(PathIn(dir), kFirstReadMax, text) || text.size() < 12) return false;
  std::string_view rest = UpToNul(text);
  std::size_t lf = rest.find('\n');
  firstName = lf == std::string_view::npos ? std::string{} : std::string(rest.substr(0, lf));
  rest = lf == std::string_view::npos ? rest : rest.substr(lf + 1);
  lf = rest.find('\n');
  lastName = lf == std::string_view::npos ? std::string{} : std::string(rest.substr(0, lf));
  return true;
}

bool ProfileLoadLogin(const std::string& dir, std::string& login) {
  std::string text;
  if (!ReadWhole(PathIn(dir), text)) return false;
  std::string_view rest = UpToNul(text);
  for (int i = 0; i < 3; ++i) {
    std::size_t lf = rest.find('\n');
    if (lf != std::string_view::npos) rest = rest.substr(lf + 1);
  }
  // A file edited by hand may end in a line feed or CR LF: they are not part of the login.
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  login = std::string(rest);
  return true;
}

bool ProfileLoadFields(const std::string& dir, Fields& out) {
  std::string text;
  if (!ReadUpTo(PathIn(dir), kFirstReadMax, text) || text.empty()) return false;
  std::string_view rest = UpToNul(text);
  if (rest.empty()) return false;
  // Line feeds and backquotes both end a field.
  std::array<std::string*, 4> fields{&out.firstName, &out.lastName, &out.email, &out.login};
  for (std::string* field : fields) {
    std::size_t end = rest.find_first_of("\n`");
    std::string_view value = rest.substr(0, end);
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);  // CR LF line ends
    *field = std::string(value);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return true;
}

void ProfileLoadForEditing(const std::string& dir, Fields& out) {
  out = Fields{};
  std::string text;
  if (!ReadWhole(PathIn(dir), text)) return;
  std::string_view rest = UpToNul(text);
  std::array<std::string*, 3> boxes{&out.firstName, &out.lastName, &out.email};
  for (std::string* box : boxes) {
    std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
    if (lf != std::string_view::npos && lf >= 2) *box = std::string(line);
    if (lf != std::string_view::npos) rest = rest.substr(lf + 1);
  }
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  if (rest.size() >= 3) out.login = std::string(rest);
}

std::string ProfileJoin(const Fields& f) {
  return f.firstName + '\n' + f.lastName + '\n' + f.email + '\n' + f.login;
}

bool ProfileSave(const std::string& dir, const std::string& text) {
  const std::string path = PathIn(dir);
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace profile
