#pragma once
// The login rule every program shares: 1 to 6 of a-z and 0-9. A login names the
// partner's saved match and keys the service's list.
#include <cstddef>
#include <string_view>

namespace profile {

inline constexpr std::size_t kMaxLoginChars = 6;

[[nodiscard]] constexpr bool ValidLogin(std::string_view login) {
  if (login.empty() || login.size() > kMaxLoginChars) return false;
  for (char c : login)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace profile
