#pragma once
// The profile file "config.dat": four text lines (first name, last name, e-mail,
// login) joined by single line feeds, no line feed after the login, no NUL.
// Shared by the game (readers) and the profile tool (writer and editing reader).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/profile/login.h"

namespace profile {

inline constexpr const char* kFileName = "config.dat";
inline constexpr std::size_t kMaxProfileBytes = 999;  // the tool's 1000-byte buffer
inline constexpr std::size_t kMaxFieldBytes = 99;     // the submission's 100-byte fields
inline constexpr std::size_t kFirstReadMax = 10000;   // the game's first start-up read

struct Fields {
  std::string firstName, lastName, email, login;
};

// Each reader takes the directory that holds "config.dat" (with its trailing '/'). A file
// that is not a regular file, or (for the whole-file readers) is longer than
// kFirstReadMax, cannot be read.

// First start-up read: at least 12 bytes, first two lines become the names.
[[nodiscard]] bool ProfileLoadNames(const std::string& dir, std::string& firstName, std::string& lastName);
// Second start-up read: the text after the third line feed, up to the first NUL.
[[nodiscard]] bool ProfileLoadLogin(const std::string& dir, std::string& login);
// Score submission read: line feeds become backquotes, then split at backquotes.
[[nodiscard]] bool ProfileLoadFields(const std::string& dir, Fields& out);
// The profile tool's read: a box stays empty unless its line has enough characters.
void ProfileLoadForEditing(const std::string& dir, Fields& out);
// The same readers over text already read (at most kFirstReadMax bytes).
[[nodiscard]] bool ProfileParseNames(std::string_view text, std::string& firstName, std::string& lastName);
void ProfileParseLogin(std::string_view text, std::string& login);
[[nodiscard]] bool ProfileParseFields(std::string_view text, Fields& out);
void ProfileParseForEditing(std::string_view text, Fields& out);
// Writes text exactly (no NUL, no trailing line feed); false when it cannot be written.
// The file is replaced through a temporary file so a failed write never leaves half a profile.
[[nodiscard]] bool ProfileSave(const std::string& dir, const std::string& text);
// The text ProfileSave writes for four validated fields.
[[nodiscard]] std::string ProfileJoin(const Fields& f);

}  // namespace profile
