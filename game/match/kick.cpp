// Kicks of the player's team: the shot rules of the forwards and the goalkeeper,
// the centre window that bends an off-centre kick, and the misdirected pass.
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"

namespace {

bool SequenceRunning() {
  return game.outEvent.active || game.refereeEvent.active || game.restartEvent.active || game.goalCelebration;
}

// Two cells away in direction k, or -1 when the long pass would leave the table.
int LongPass(int cell, int k) {
  const int row = cell / kPitchCols;
  const int col = cell % kPitchCols;
  int r = row, c = col;
  bool ok = false;
  switch (k) {
    case 1: ok = row >= 2; r = row - 2; break;
    case 2: ok = row >= 2 && col <= 4; r = row - 2; c = col + 2; break;
    case 3: ok = col <= 4; c = col + 2; break;
    case 4: ok = row <= 3 && col <= 4; r = row + 2; c = col + 2; break;
    case 5: ok = row <= 3; r = row + 2; break;
    case 6: ok = row <= 3 && col >= 2; r = row + 2; c = col - 2; break;
    case 7: ok = col >= 2; c = col - 2; break;
    case 8: ok = row >= 2 && col >= 2; r = row - 2; c = col - 2; break;
    default: break;
  }
  return ok ? PitchValue(r * kPitchCols + c) : -1;
}

}  // namespace

int KickTarget(OwnPlayer& p) {
  const int w = (19 - game.difficulty) * 25;
  p.windowLow = -w;
  p.windowHigh = w;
  int k;
  if (p.id == 9 && p.facing != 1) {
    p.strength = 2;
    k = p.facing;
  } else if (p.ballPos > -w && p.ballPos < w) {
    k = p.facing;
  } else if (p.id == kOwnKeeper) {
    k = 6;
  } else if (p.id == 9) {
    p.strength = 2;
    k = p.facing;
  } else if (p.ballPos <= -w) {
    k = p.facing - 1;
    if (k < 1) k = 8;
  } else {
    k = p.facing + 1;
    if (k > 8) k = 1;
  }
  p.kickDir = k;
  game.passDir = k;
  if (p.id == kOwnKeeper) {
    if (k >= 3 && k <= 7) return -1;  // into his own goal
    if (k == 2) return 2;
    if (k == 8) return 1;
    return p.strength == 2 ? 4 : 109;
  }
  const int cell = FindCell(p.id);
  if (p.strength == 2) {
    if (p.id == 9) {
      p.strength = 1;
      return -2;  // the post
    }
    const int target = LongPass(cell, k);
    if (target >= 0) return target;
  }
  return Neighbour(cell, k, false);
}

void MisdirectedPass() {
  const int cell = FindCell(game.ballHolder);
  StopBallAndSteps();
  StopPassCues();
  int& dir = game.passDir;
  if (dir == 2 || dir == 4 || dir == 6 || dir == 8) dir += 1;
  if (game.ballHolder == 9) dir = 3;
  else if (dir > 8 || dir < 1) dir = 1;  // also before any kick of the match, when it is still 0
  const int target = Neighbour(cell, dir, false);
  if (target <= 0) return;
  if (target < kBorder) GiveBall(target, true);
  else OutEvent(target);
}

void Kick() {
  if (SequenceRunning()) return;
  if (game.throwInPending) {
    StopBallAndSteps();
    StopPassCues();
    game.throwInPending = 0;
    RefereeEvent(4);
    return;
  }
  OwnPlayer* found = nullptr;
  for (OwnPlayer& o : game.ownPlayers) {
    if (o.controlled && o.hasBall && !o.fallen) {
      found = &o;
      break;
    }
  }
  if (!found) return;
  OwnPlayer& p = *found;
  game.actionLock = 0;
  StopBallAndSteps();
  StopPassCues();
  static constexpr int kKickSounds[5] = {kMatchHook, kMatchKick1, kMatchKick1 + 1, kMatchKick1 + 2, kMatchKick1 + 3};
  SoundPlayWait(Snd(kKickSounds[Random() % 5]), 0, 0);
  const bool up = game.upHeld != 0;
  int strength = up ? 2 : 1;
  switch (p.id) {
    case 8:
      if (!(p.facing == 2 && up)) {
        SoundPlayWait(Snd(kMatchHitThePost), 0, 0);
        GiveBall(101, true);
        return;
      }
      strength = 2;
      break;
    case 9:
      if (!(p.facing == 1 && !up)) {
        SoundPlayWait(Snd(kMatchHitTheBar), 0, 0);
        GiveBall(101, true);
        return;
      }
      strength = 1;
      break;
    case 10:
      if (!(p.facing == 8 && up)) {
        SoundPlayWait(Snd(kMatchHitThePost), 0, 0);
        GiveBall(102, true);
        return;
      }
      strength = 2;
      break;
    case kOwnKeeper:
      if (p.facing != game.directionCode) {
        CpuScores();
        p.facing = 1;
        return;
      }
      break;
    default: break;
  }
  p.strength = strength;
  const int res = KickTarget(p);
  if (res == -1) {
    CpuScores();
    p.facing = 1;
  } else if (res == -2) {
    SoundPlayWait(Snd(kMatchHitThePost), 0, 0);
    GiveBall(101, true);
  } else if (res >= 12 && res < kBorder) {
    GiveBall(res, true);
    p.facing = 1;
  } else if (res >= kBorder) {
    OutEvent(res);
    p.facing = 1;
  } else if (IsOwnId(res)) {
    if (p.facing == game.directionCode && game.passDir == game.directionCode) GiveBall(res, true);
    else MisdirectedPass();
    p.facing = 1;
  }
}
