#include "game/screens/game_over_sound_table.h"

#include <array>

namespace {

const std::array<OutcomeSound, 5> kOutcomeSounds = {{
    {10, "game\\say_game_over.vgz"},  // abandoned, drawn against the computer, saved
    {20, "game\\victory1.vgz"},       // won
    {30, "game\\victory2.vgz"},       // lost against the computer
    {40, "game\\victory3.vgz"},       // lost against a partner
    {50, "level2\\drawn.vgz"},        // drawn against a partner
}};

const std::string kNone;

}  // namespace

std::span<const OutcomeSound> OutcomeSounds() { return kOutcomeSounds; }

const std::string& OutcomeSoundName(int32_t outcomeCode) {
  if (outcomeCode < 20) {
    return kOutcomeSounds[0].name;
  }
  for (const OutcomeSound& o : kOutcomeSounds) {
    if (o.outcomeCode == outcomeCode) {
      return o.name;
    }
  }
  return kNone;
}
