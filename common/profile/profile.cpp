#include "common/profile/profile.h"

#include <string_view>

#include "platform/files.h"

namespace profile {
namespace {

std::string PathIn(const std::string& dir) { return dir + kFileName; }

// Reads at most max bytes of a regular file, without waiting on a FIFO; false when it
// cannot be read.
bool ReadUpTo(const std::string& path, std::size_t max, std::string& out) {
  out.resize(max);
  const int64_t n = platform::ReadFileInto(path, reinterpret_cast<uint8_t*>(out.data()), max);
  if (n < 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(n));
  return true;
}

// Reads the whole file; false when it cannot be read or is longer than any profile can be.
bool ReadWhole(const std::string& path, std::string& out) {
  return ReadUpTo(path, kFirstReadMax + 1, out) && out.size() <= kFirstReadMax;
}

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// The characters before the first line feed (all of them when there is none),
// and the rest after that line feed (nothing when there is none).

}  // namespace

bool ProfileLoadNames(const std::string& dir, std::string& firstName, std::string& lastName) {
  std::string text;
  return ReadUpTo(PathIn(dir), kFirstReadMax, text) && ProfileParseNames(text, firstName, lastName);
}

bool ProfileParseNames(std::string_view text, std::string& firstName, std::string& lastName) {
  if (text.size() < 12) return false;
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
  ProfileParseLogin(text, login);
  return true;
}

void ProfileParseLogin(std::string_view text, std::string& login) {
  std::string_view rest = UpToNul(text);
  for (int i = 0; i < 3; ++i) {
    std::size_t lf = rest.find('\n');
    if (lf != std::string_view::npos) rest = rest.substr(lf + 1);
  }
  // A file edited by hand may end in a line feed or CR LF: they are not part of the login.
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  login = std::string(rest);
}

bool ProfileLoadFields(const std::string& dir, Fields& out) {
  std::string text;
  return ReadUpTo(PathIn(dir), kFirstReadMax, text) && ProfileParseFields(text, out);
}

bool ProfileParseFields(std::string_view text, Fields& out) {
  if (text.empty()) return false;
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
  if (ReadWhole(PathIn(dir), text)) ProfileParseForEditing(text, out);
}

void ProfileParseForEditing(std::string_view text, Fields& out) {
  out = Fields{};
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

std::string ProfileJoin(const Fields& f) { return f.firstName + '\n' + f.lastName + '\n' + f.email + '\n' + f.login; }

bool ProfileSave(const std::string& dir, const std::string& text) {
  return platform::WriteFileReplacing(PathIn(dir), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace profile
