// A new match: the teams, the crowd, the random parameters and the kick-off.
#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"

namespace {

// The computer's team fouls after 20 x difficulty of its passes and a few more.
constexpr int32_t kCpuFoulSpread = 5;
constexpr int32_t kCpuFoulStepsPerLevel = 20;
constexpr int32_t kFallSpread = 100;        // steps off the fall countdown at random
constexpr int32_t kCatchSpreadAtStart = 5;  // the catch countdown's spread at the start

}  // namespace

void ResetPlayers() {
  ResetPossession();
  for (int k = 0; k < kTeamSize; ++k) {
    OwnPlayer& p = game.ownPlayers[k];
    p.controlled = 0;
    p.id = k + 1;
    p.moving = 0;
    p.fallen = 0;
  }
  for (int j = 0; j < kTeamSize; ++j) {
    CpuPlayer& c = game.cpuPlayers[j];
    c.id = kCpuFirst + j;
    if (c.id == kCpuKeeper) c.savesLeft = DrawKeeperSaves();
  }
}

void ClearTransientFlags() {
  // A sequence cut short by Esc or F2 must not resume half-way in the next match,
  // so its step goes with its active flag.
  game.outEvent.active = 0;
  game.outEvent.step = 0;
  game.refereeEvent.active = 0;
  game.refereeEvent.step = 0;
  game.restartEvent.active = 0;
  game.restartEvent.step = 0;
  game.cornerStep = 0;
  game.speaking = 0;
  game.goalCelebration = 0;
  game.upHeld = 0;
  game.halfOver = 0;
  game.paused = 0;
  game.actionLock = 0;
  game.tackleMade = 0;
  game.throwInPending = 0;
  SetComputerMatchMode();  // a mode sets its own again after clearing
}

int32_t DrawCtrlAllowance() { return Random() % 2; }
int32_t DrawCpuFoulCountdown() { return Random() % kCpuFoulSpread + kCpuFoulStepsPerLevel * game.difficulty; }
int32_t DrawReactionCountdown() { return Random() % 3 + game.difficulty; }
int32_t DrawFallCountdown() {
  const MatchMode& mode = CurrentMatchMode();
  return (mode.fallLevels - game.difficulty) * mode.fallStep - Random() % kFallSpread;
}
int32_t DrawKeeperSaves() { return Random() % 3 + 3 + game.difficulty; }

void DrawMatchParameters() {
  game.ctrlAllowance = DrawCtrlAllowance();
  game.cpuFoulCountdown = DrawCpuFoulCountdown();
  // Wider than the redraw after a catch foul.
  game.catchCountdown = Random() % kCatchSpreadAtStart - game.difficulty + kCatchCountdownBase;
}

bool MatchStart() {
  if (!LoadMatchSounds()) return false;
  StartCrowd(0);
  ResetPlayers();
  ClearTransientFlags();
  game.goalsPlayer = 0;
  game.goalsComputer = 0;
  game.clockSeconds = 0;
  game.clockMinutes = game.matchMinutes;
  game.half = 1;
  game.possessionSteps = 0;
  game.ballPan = 0;
  DrawMatchParameters();
  game.reactionCountdown = DrawReactionCountdown();
  game.fallCountdown = DrawFallCountdown();
  RestartEvent(RestartKind::KickOff);
  game.level = 1;
  return true;
}
