#pragma once
// The layout of "game.dat": 14 fields of 10 bytes, each the value as "%d" text
// ended by a zero byte; the bytes after the zero byte are filler.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Whose match a record holds: the computer match plays at difficulty 1..5, the
// networked match at 6. A record of the other kind is refused as foreign.
enum class SavedRecordKind { Computer, Partner };

// False when a value does not fit in 9 characters.
[[nodiscard]] bool EncodeSavedMatch(const SavedMatch& match, std::array<uint8_t, kSavedGameBytes>& bytes);
// Refuses (false) a file that is not exactly 140 bytes, a field that is not a
// decimal number ended by a zero byte, and values no running match can hold.
[[nodiscard]] bool DecodeSavedMatch(const uint8_t* bytes, std::size_t size, SavedMatch& match,
                                    SavedRecordKind kind = SavedRecordKind::Computer);

// The record as the partner's transfer message carries it: each field's "%d" text
// followed by "|", in file order.
[[nodiscard]] std::string SavedMatchFieldsText(const SavedMatch& match);
// The reverse, with the same checks as the file: exactly 14 fields, each followed by
// "|" and nothing after the last; a field that would not fit its 10 bytes is refused.
[[nodiscard]] bool DecodeSavedMatchFields(std::string_view text, SavedMatch& match, SavedRecordKind kind);
