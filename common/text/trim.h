#pragma once
// White space off both ends of a text (blanks, tabs, line ends, vertical tab, form feed).
#include <string_view>

namespace text {

[[nodiscard]] constexpr std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace text
