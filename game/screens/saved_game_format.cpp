#include "game/screens/saved_game_format.h"

#include <cstdio>

namespace {

int32_t* FieldOf(SavedMatch& m, std::size_t i) {
  int32_t* fields[kSavedFieldCount] = {&m.passDir, &m.ballHolder, &m.goalsPlayer, &m.goalsComputer,
                                       &m.matchMinutes, &m.clockMinutes, &m.clockSeconds, &m.half,
                                       &m.directionCode, &m.reactionCountdown, &m.fallCountdown,
                                       &m.controlledIndex, &m.crowdVolume, &m.difficulty};
  return fields[i];
}

// Optional minus, 1 to 9 digits, then the zero byte, all inside the field.
bool ParseField(const uint8_t* field, int32_t& value) {
  std::size_t i = 0;
  const bool negative = field[0] == '-';
  if (negative) i = 1;
  int64_t v = 0;
  std::size_t digits = 0;
  while (i < kSavedFieldBytes && field[i] >= '0' && field[i] <= '9') {
    v = v * 10 + (field[i] - '0');
    ++digits;
    ++i;
  }
  if (digits == 0 || digits > 9 || i >= kSavedFieldBytes || field[i] != 0) return false;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Values the match would misuse (table lookups, divisions, volumes).
bool Plausible(const SavedMatch& m) {
  return InRange(m.passDir, 0, 8) && (InRange(m.ballHolder, 1, 11) || InRange(m.ballHolder, 101, 111)) &&
         m.goalsPlayer >= 0 && m.goalsComputer >= 0 && InRange(m.matchMinutes, 1, 99) &&
         InRange(m.clockMinutes, 0, 99) && InRange(m.clockSeconds, 0, 59) && InRange(m.half, 1, 2) &&
         (m.directionCode == 1 || m.directionCode == 2 || m.directionCode == 8) &&
         InRange(m.controlledIndex, 0, 11) && InRange(m.crowdVolume, -3000, 0) && InRange(m.difficulty, 1, 5);
}

}  // namespace

bool EncodeSavedMatch(const SavedMatch& match, std::array<uint8_t, kSavedGameBytes>& bytes) {
  bytes.fill(0);
  SavedMatch m = match;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", *FieldOf(m, i));
    if (n < 1 || n > 9) return false;
    for (int k = 0; k < n; ++k) bytes[i * kSavedFieldBytes + static_cast<std::size_t>(k)] = static_cast<uint8_t>(text[k]);
  }
  return true;
}

bool DecodeSavedMatch(const uint8_t* bytes, std::size_t size, SavedMatch& match) {
  if (!bytes || size != kSavedGameBytes) return false;
  SavedMatch m;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i)
    if (!ParseField(bytes + i * kSavedFieldBytes, *FieldOf(m, i))) return false;
  if (!Plausible(m)) return false;
  match = m;
  return true;
}
