#pragma once
// The 114 sounds of the networked match: entries 0..108 are those of the match
// against the computer, then its own pause phrase and four more.
#include <span>

#include "game/match/match.h"

inline constexpr int kPartnerMatchSoundCount = 114;
static_assert(kPartnerMatchSoundCount <= kMatchSoundRoom, "the match keeps room for the networked match's sounds");

enum PartnerMatchSoundIndex : int {
  kPartnerMatchPausePhrase = 109,  // "level2\pause.vgz", in place of "middle"
  kPartnerMatchLostConnection = 110,
  kPartnerMatchCantLoad = 111,
  kPartnerMatchGameLoaded = 112,
  kPartnerMatchSteps2 = 113,  // "steps" copy 2: loaded and stopped, never played
};

[[nodiscard]] std::span<const MatchSoundEntry> PartnerMatchSoundEntries();
