#pragma once
// Cutting UTF-8 text without splitting a character.
#include <cstddef>
#include <string_view>

namespace text {

// A byte that goes on a character begun before it: 10xxxxxx.
[[nodiscard]] constexpr bool IsUtf8Continuation(char c) {
  constexpr unsigned char kTopTwoBits = 0xC0;
  constexpr unsigned char kContinuationBits = 0x80;
  return (static_cast<unsigned char>(c) & kTopTwoBits) == kContinuationBits;
}

// The length of the longest front of s of at most max bytes that ends between characters.
[[nodiscard]] constexpr std::size_t Utf8Cut(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s.size();
  std::size_t cut = max;
  while (cut > 0 && IsUtf8Continuation(s[cut])) --cut;
  return cut;
}

}  // namespace text
