// libFuzzer target: arbitrary bytes as "game.dat". The reader must never read past
// the input, and whatever it accepts must write back to the same bytes' values.
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/screens/saved_game_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  SavedMatch m;
  if (!DecodeSavedMatch(data, size, m)) return 0;
  std::array<uint8_t, kSavedGameBytes> again;
  if (!EncodeSavedMatch(m, again)) __builtin_trap();  // accepted values always fit
  SavedMatch back;
  if (!DecodeSavedMatch(again.data(), again.size(), back)) __builtin_trap();
  const int32_t* a = &m.passDir;
  const int32_t* b = &back.passDir;
  for (std::size_t i = 0; i < kSavedFieldCount; ++i)
    if (a[i] != b[i]) __builtin_trap();
  return 0;
}
