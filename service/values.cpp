/*
 * Stateless checks and conversions that can be called in any order. They build on one another: a
 * list name must first pass as profile text, and unscrambled points go through the same decimal
 * parser as level and difficulty.
 */
#include "service/values.h"

#include "common/profile/login.h"

namespace service {

namespace {

// Takes unsigned char because plain char may be signed: a UTF-8 byte such as 0xC3 would then be
// negative and count as below 0x20.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

bool IsLogin(std::string_view s) { return profile::ValidLogin(s); }

bool IsInstallationId(std::string_view s) {
  if (s.empty() || s.size() > kMaxInstallationChars) return false;
  for (char c : s) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool IsProfileText(std::string_view s) {
  if (s.size() > kMaxTextBytes) return false;
  for (char c : s) {
    if (IsControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsListName(std::string_view s) { return IsProfileText(s) && s.find_first_of("|^") == std::string_view::npos; }

std::optional<int> SmallNumber(std::string_view s) {
  if (s.empty() || s.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<int> UnscramblePoints(std::string_view scrambled, std::string_view key) {
  if (key.size() != kScoreKeyBytes || scrambled.empty() || scrambled.size() > 2) return std::nullopt;
  std::string plain;
  for (std::size_t i = 0; i < scrambled.size(); ++i) {
    const auto b = static_cast<unsigned char>(scrambled[i]);
    const auto k = static_cast<unsigned char>(key[i % kScoreKeyBytes]);
    // The cast wraps modulo 256: scrambled 0x93 with key byte 0x61 gives 0x32, the digit '2'.
    plain += static_cast<char>(static_cast<unsigned char>(b - k));
  }
  // SmallNumber would read "02" as 2, so the leading zero is refused here; a lone "0" passes.
  if (plain.size() > 1 && plain[0] == '0') return std::nullopt;
  const auto v = SmallNumber(plain);
  if (!v || *v > kMaxPoints) return std::nullopt;
  return v;
}

std::string_view DropTemplateSpace(std::string_view s) {
  if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace service
