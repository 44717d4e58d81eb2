#pragma once
// The match's fields of GameState: both teams, the ball, the clock, the referee
// sequences and the match sounds.
#include <cstdint>

#include "game/audio/sound.h"
#include "game/match/match_players.h"
#include "game/match/match_sound_table.h"

inline constexpr int kTeamSize = 11;

// Directions on the pitch, clockwise from up (towards the computer's goal). Plain
// numbers underneath: facings, kicks and passes turn by adding and subtracting 1,
// and the saved game and the driver's state line hold them as such.
enum Direction : int32_t {
  kDirUp = 1,
  kDirUpRight = 2,
  kDirRight = 3,
  kDirDownRight = 4,
  kDirDown = 5,
  kDirDownLeft = 6,
  kDirLeft = 7,
  kDirUpLeft = 8,
};

// The three ways a player of the player's team faces; the pass cue (directionCode)
// names one of the same three.
inline constexpr int32_t kFacingForward = kDirUp;
inline constexpr int32_t kFacingRight = kDirUpRight;
inline constexpr int32_t kFacingLeft = kDirUpLeft;

// Referee calls, named by what started them; the ball goes to the side named.
enum class RefereeKind : int32_t {
  TackleFoul = 1,         // penalty for the computer's team
  StalledPossession = 2,  // 20 s without a change of possession: free kick for the other team
  CpuFoul = 3,            // penalty for the player's team
  ThrowInFoul = 4,        // throw-in not taken with Ctrl: free kick for the computer's team
  CatchFoul = 5,          // penalty for the computer's team
  CtrlFoul = 6,           // Ctrl kick with no allowance left: penalty for the computer's team
};

// Restarts announced before play goes on.
enum class RestartKind : int32_t {
  GoalKick = 1,      // after the goalkeeper's catch
  SecondHalf = 2,    // kick-off of the second half, to the side that held the ball
  KickOff = 3,       // kick-off of the match
  AfterCpuGoal = 4,  // the computer's team scored and restarts
  AfterOwnGoal = 5,  // the player's team scored and restarts
};

// A referee or restart sequence: advanced once per tick while active. kind holds
// a RefereeKind or a RestartKind as its number.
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

struct MatchMode;

struct MatchFields {
  const MatchMode* matchMode = nullptr;  // the mode in force (match_mode.h); null: against the computer
  OwnPlayer ownPlayers[kTeamSize] = {};
  CpuPlayer cpuPlayers[kTeamSize] = {};

  int32_t ballHolder = 0;
  int32_t passDir = 0;        // Direction of the last kick of the player's team
  int32_t directionCode = 0;  // the facing the holder must pass in: kFacingForward, kFacingRight or kFacingLeft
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
  int32_t selectedIndex = -1;  // index of the player selected last (0..10), -1 before any
  OutSequence outEvent;
  MatchSequence refereeEvent;
  MatchSequence restartEvent;
  int32_t cornerStep = 0;
  int32_t clockTicks = 0;
  int32_t stepTicks = 0;
  int32_t shoutTicks = 0;
  // Room for a mode's larger table; the match against the computer loads the first
  // kMatchSoundCount.
  SoundSlot matchSounds[kMatchSoundRoom] = {};
  uint8_t soundsReleased = 0;
  SoundListener listener = nullptr;
};
