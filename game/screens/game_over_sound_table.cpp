/*
 * Picks the phrase for the end of a match from its outcome code. Codes below kOutcomeWon share the
 * first entry, and higher ones need an exact match.
 */
#include "game/screens/game_over_sound_table.h"

#include <array>

#include "game/shell/game_state.h"

namespace {

const std::array<OutcomeSound, 5> kOutcomeSounds = {{
    {kOutcomeGameOver, "game\\say_game_over.vgz"},
    {kOutcomeWon, "game\\victory1.vgz"},
    {kOutcomeLostToComputer, "game\\victory2.vgz"},
    {kOutcomeLostToPartner, "game\\victory3.vgz"},
    {kOutcomeDrawnWithPartner, "level2\\drawn.vgz"},
}};

// A named object, because OutcomeSoundName returns a reference that must outlive the call.
const std::string kNone;

}  // namespace

std::span<const OutcomeSound> OutcomeSounds() { return kOutcomeSounds; }

const std::string& OutcomeSoundName(int32_t outcomeCode) {
  if (outcomeCode < kOutcomeWon) {
    return kOutcomeSounds[0].name;
  }
  for (const OutcomeSound& o : kOutcomeSounds) {
    if (o.outcomeCode == outcomeCode) {
      return o.name;
    }
  }
  return kNone;
}
