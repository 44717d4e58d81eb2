#pragma once
// The match's fields of GameState: both teams, the ball, the clock, the referee
// sequences, the match sounds, and the help pages opened over the match.
#include <cstdint>

#include "game/audio/sound.h"
#include "game/match/match_players.h"
#include "game/match/match_sound_table.h"
#include "game/screens/help_sound_table.h"

inline constexpr int kTeamSize = 11;

// A referee or restart sequence: advanced once per tick while active.
struct MatchSequence {
  uint8_t active = 0;
  int32_t step = 0;
  int32_t kind = 0;
};

// The out-of-play sequence keeps the border cell reached and the offside draw.
struct OutSequence {
  uint8_t active = 0;
  int32_t step = 0;
  int32_t cell = 0;
  int32_t offsideChoice = 0;  // 0 offside, 1 out
};

struct MatchFields {
  OwnPlayer ownPlayers[kTeamSize] = {};
  CpuPlayer cpuPlayers[kTeamSize] = {};

  int32_t ballHolder = 0;
  int32_t passDir = 0;
  int32_t directionCode = 0;
  int32_t goalsPlayer = 0;
  int32_t goalsComputer = 0;
  int32_t clockMinutes = 0;
  int32_t clockSeconds = 0;
  int32_t half = 0;
  uint8_t halfOver = 0;
  uint8_t paused = 0;
  int32_t crowdVolume = 0;  // kept from match to match
  int32_t fallCountdown = 0;
  int32_t ctrlAllowance = 0;
  int32_t cpuFoulCountdown = 0;
  int32_t catchCountdown = 0;
  int32_t reactionCountdown = 0;
  int32_t possessionSteps = 0;
  int32_t ballPan = 0;
  uint8_t tackleMade = 0;
  uint8_t actionLock = 0;
  uint8_t throwInPending = 0;
  uint8_t upHeld = 0;
  uint8_t speaking = 0;
  uint8_t goalCelebration = 0;
  OutSequence outEvent;
  MatchSequence refereeEvent;
  MatchSequence restartEvent;
  int32_t cornerStep = 0;
  int32_t clockTicks = 0;
  int32_t stepTicks = 0;
  int32_t shoutTicks = 0;
  SoundSlot matchSounds[kMatchSoundCount] = {};
  uint8_t soundsReleased = 0;
  SoundListener listener = nullptr;

  // Help pages over the match: records loaded while help is open.
  SoundHandle helpSounds[kHelpSoundCount] = {};
  uint8_t helpReleased = 0;  // the released flag of the help records
  int32_t helpIndex = 0;
  int32_t helpCount = 0;
};
