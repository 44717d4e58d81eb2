#include "game/partner/partner_match_sound_table.h"

#include <algorithm>
#include <array>

namespace {

std::array<MatchSoundEntry, kPartnerMatchSoundCount> MakePartnerMatchSounds() {
  std::array<MatchSoundEntry, kPartnerMatchSoundCount> t;
  const auto match = MatchSoundEntries();
  std::copy_n(match.begin(), kPartnerMatchPausePhrase, t.begin());
  t[kPartnerMatchPausePhrase] = {"level2\\pause.vgz", 0};
  t[kPartnerMatchLostConnection] = {"level2\\lost_connection.vgz", 0};
  t[kPartnerMatchCantLoad] = {"menu\\cant_load_game.vgz", 0};
  t[kPartnerMatchGameLoaded] = {"level2\\game_loaded.vgz", 0};
  t[kPartnerMatchSteps2] = {"level1\\steps.vgz", 0};
  return t;
}

}  // namespace

// Built on first use: the match's table is another file's global, not yet built
// while this file's globals are.
std::span<const MatchSoundEntry> PartnerMatchSoundEntries() {
  static const std::array<MatchSoundEntry, kPartnerMatchSoundCount> table = MakePartnerMatchSounds();
  return table;
}
