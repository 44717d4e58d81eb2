#pragma once
// The layout of "game.dat": 14 fields of 10 bytes, each the value as "%d" text
// ended by a zero byte; the bytes after the zero byte are filler.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kSavedFieldBytes = 10;
inline constexpr std::size_t kSavedFieldCount = 14;
inline constexpr std::size_t kSavedGameBytes = kSavedFieldBytes * kSavedFieldCount;  // 140

// Field order of the file.
struct SavedMatch {
  int32_t passDir = 0;
  int32_t ballHolder = 0;
  int32_t goalsPlayer = 0;
  int32_t goalsComputer = 0;
  int32_t matchMinutes = 0;
  int32_t clockMinutes = 0;
  int32_t clockSeconds = 0;
  int32_t half = 0;
  int32_t directionCode = 0;
  int32_t reactionCountdown = 0;
  int32_t fallCountdown = 0;
  int32_t controlledIndex = 0;  // 0..10, 11 when no player is controlled
  int32_t crowdVolume = 0;
  int32_t difficulty = 0;
};

// False when a value does not fit in 9 characters.
[[nodiscard]] bool EncodeSavedMatch(const SavedMatch& match, std::array<uint8_t, kSavedGameBytes>& bytes);
// Refuses (false) a file that is not exactly 140 bytes, a field that is not a
// decimal number ended by a zero byte, and values no running match can hold.
[[nodiscard]] bool DecodeSavedMatch(const uint8_t* bytes, std::size_t size, SavedMatch& match);
