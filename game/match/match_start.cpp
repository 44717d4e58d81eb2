// A new match: the teams, the crowd, the random parameters and the kick-off.
#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"

void ResetPlayers() {
  const int d = game.difficulty;
  for (int k = 0; k < kTeamSize; ++k) {
    OwnPlayer& p = game.ownPlayers[k];
    p.controlled = 0;
    p.id = k + 1;
    p.hasBall = 0;
    p.moving = 0;
    p.fallen = 0;
  }
  for (int j = 0; j < kTeamSize; ++j) {
    CpuPlayer& c = game.cpuPlayers[j];
    c.hasBall = 0;
    c.counter = 0;
    c.period = (11 - d) * 2;
    c.id = 101 + j;
    if (c.id == kCpuKeeper) c.savesLeft = Random() % 3 + 3 + d;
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
}

void DrawMatchParameters() {
  const int d = game.difficulty;
  game.ctrlAllowance = Random() % 2;
  game.cpuFoulCountdown = Random() % 5 + 20 * d;
  game.catchCountdown = Random() % 5 - d + 6;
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
  const int d = game.difficulty;
  DrawMatchParameters();
  game.reactionCountdown = Random() % 3 + d;
  game.fallCountdown = (10 - d) * 100 - Random() % 100;
  RestartEvent(3);
  game.level = 1;
  return true;
}
