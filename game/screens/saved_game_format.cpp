#include "game/screens/saved_game_format.h"

#include <cstdio>
#include <string>

namespace {

int32_t* FieldOf(SavedMatch& m, std::size_t i) {
  int32_t* fields[kSavedFieldCount] = {&m.passDir,       &m.ballHolder,        &m.goalsPlayer,   &m.goalsComputer,
                                       &m.matchMinutes,  &m.clockMinutes,      &m.clockSeconds,  &m.half,
                                       &m.directionCode, &m.reactionCountdown, &m.fallCountdown, &m.controlledIndex,
                                       &m.crowdVolume,   &m.difficulty};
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

// Values the match would misuse (table lookups, divisions, volumes). The networked
// match also saves states the match against the computer never has: a side whose team
// has not held the ball yet has no direction code (0), and the host's clock may stand
// at -1 minutes until the guest ends the half.
bool Plausible(const SavedMatch& m, SavedRecordKind kind) {
  const bool partner = kind == SavedRecordKind::Partner;
  const bool difficulty = partner ? m.difficulty == 6 : InRange(m.difficulty, 1, 5);
  const bool direction =
      m.directionCode == 1 || m.directionCode == 2 || m.directionCode == 8 || (partner && m.directionCode == 0);
  return difficulty && direction && InRange(m.passDir, 0, 8) &&
         (InRange(m.ballHolder, 1, 11) || InRange(m.ballHolder, 101, 111)) && m.goalsPlayer >= 0 &&
         m.goalsComputer >= 0 && InRange(m.matchMinutes, 1, 99) && InRange(m.clockMinutes, partner ? -1 : 0, 99) &&
         InRange(m.clockSeconds, 0, 59) && InRange(m.half, 1, 2) && InRange(m.controlledIndex, 0, 11) &&
         InRange(m.crowdVolume, -3000, 0);
}

}  // namespace

bool EncodeSavedMatch(const SavedMatch& match, std::array<uint8_t, kSavedGameBytes>& bytes) {
  bytes.fill(0);
  SavedMatch m = match;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", *FieldOf(m, i));
    if (n < 1 || n > 9) return false;
    for (int k = 0; k < n; ++k)
      bytes[i * kSavedFieldBytes + static_cast<std::size_t>(k)] = static_cast<uint8_t>(text[k]);
  }
  return true;
}

bool DecodeSavedMatch(const uint8_t* bytes, std::size_t size, SavedMatch& match, SavedRecordKind kind) {
  if (!bytes || size != kSavedGameBytes) return false;
  SavedMatch m;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i)
    if (!ParseField(bytes + i * kSavedFieldBytes, *FieldOf(m, i))) return false;
  if (!Plausible(m, kind)) return false;
  match = m;
  return true;
}

std::string SavedMatchFieldsText(const SavedMatch& match) {
  SavedMatch m = match;
  std::string text;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i) {
    text += std::to_string(*FieldOf(m, i));
    text += '|';
  }
  return text;
}

bool DecodeSavedMatchFields(std::string_view text, SavedMatch& match, SavedRecordKind kind) {
  // Laid out as the file would hold them, so that one reader checks both.
  std::array<uint8_t, kSavedGameBytes> bytes{};
  for (std::size_t i = 0; i < kSavedFieldCount; ++i) {
    const std::size_t bar = text.find('|');
    if (bar == std::string_view::npos || bar >= kSavedFieldBytes) return false;
    for (std::size_t k = 0; k < bar; ++k) bytes[i * kSavedFieldBytes + k] = static_cast<uint8_t>(text[k]);
    text.remove_prefix(bar + 1);
  }
  return text.empty() && DecodeSavedMatch(bytes.data(), bytes.size(), match, kind);
}
