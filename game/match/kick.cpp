// Kicks of the player's team: the shot rules of the forwards and the goalkeeper,
// the centre window that bends an off-centre kick, and the misdirected pass.
#include <array>

#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"

namespace {

// Two cells away in direction k, or -1 when the long pass would leave the table.
int LongPass(int cell, int k) {
  const int row = cell / kPitchCols;
  const int col = cell % kPitchCols;
  int r = row, c = col;
  bool ok = false;
  switch (k) {
    case kDirUp:
      ok = row >= 2;
      r = row - 2;
      break;
    case kDirUpRight:
      ok = row >= 2 && col <= 4;
      r = row - 2;
      c = col + 2;
      break;
    case kDirRight:
      ok = col <= 4;
      c = col + 2;
      break;
    case kDirDownRight:
      ok = row <= 3 && col <= 4;
      r = row + 2;
      c = col + 2;
      break;
    case kDirDown:
      ok = row <= 3;
      r = row + 2;
      break;
    case kDirDownLeft:
      ok = row <= 3 && col >= 2;
      r = row + 2;
      c = col - 2;
      break;
    case kDirLeft:
      ok = col >= 2;
      c = col - 2;
      break;
    case kDirUpLeft:
      ok = row >= 2 && col >= 2;
      r = row - 2;
      c = col - 2;
      break;
    default: break;
  }
  return ok ? PitchValue(r * kPitchCols + c) : -1;
}

// A forward's shot goes on only from his facing, with Up held or not as given, at
// the strength Up gives any kick; otherwise it hits the woodwork and the computer's
// team gets the ball.
struct ForwardShot {
  int id;
  int32_t facing;
  bool upHeld;
  int missSound;
  int missTo;
};

constexpr std::array<ForwardShot, 3> kForwardShots = {{
    {8, kFacingRight, true, kMatchHitThePost, 101},
    {9, kFacingForward, false, kMatchHitTheBar, 101},
    {10, kFacingLeft, true, kMatchHitThePost, 102},
}};

const ForwardShot* ShotOf(int id) {
  for (const ForwardShot& s : kForwardShots)
    if (s.id == id) return &s;
  return nullptr;
}

// Where the mode says so, after the other team's won tackle a pass of players 1..7 to a
// team-mate reaches the tackler facing the passer one time in three.
int PassReceiver(int passer, int target) {
  if (!CurrentMatchMode().tackledPassMayGoAstray || !game.tackleMade || passer < 1 || passer > 7) return target;
  return Random() % 3 == 0 ? OpponentAbove(passer) : target;
}

}  // namespace

namespace {

// The direction of a kick from where the ball sits in the timing window: inside it the
// player's facing, early or late one step round from it. Number 9 shoots hard at the
// post unless he faces forward with the ball in the window; the keeper misses low left.
int KickDirection(OwnPlayer& p, int w) {
  const bool inWindow = p.ballPos > -w && p.ballPos < w;
  if (p.id == 9 && (p.facing != kFacingForward || !inWindow)) {
    p.strength = 2;
    return p.facing;
  }
  if (inWindow) return p.facing;
  if (p.id == kOwnKeeper) return kDirDownLeft;
  if (p.ballPos <= -w) return p.facing - 1 < kDirUp ? kDirUpLeft : p.facing - 1;
  return p.facing + 1 > kDirUpLeft ? kDirUp : p.facing + 1;
}

int KeeperKickTarget(const OwnPlayer& p, int k) {
  if (k >= kDirRight && k <= kDirLeft) return -1;  // into his own goal
  if (k == kDirUpRight) return 2;
  if (k == kDirUpLeft) return 1;
  return p.strength == 2 ? 4 : 109;
}

}  // namespace

int KickTarget(OwnPlayer& p) {
  const int w = (19 - game.difficulty) * 25;
  p.windowLow = -w;
  p.windowHigh = w;
  const int k = KickDirection(p, w);
  p.kickDir = k;
  game.passDir = k;
  if (p.id == kOwnKeeper) return KeeperKickTarget(p, k);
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
  if (dir == kDirUpRight || dir == kDirDownRight || dir == kDirDownLeft || dir == kDirUpLeft) dir += 1;
  if (game.ballHolder == 9 && CurrentMatchMode().nineMisdirectsRight) dir = kDirRight;
  else if (dir > kDirUpLeft || dir < kDirUp) dir = kDirUp;  // also before any kick of the match, when it is still 0
  const int target = Neighbour(cell, dir, false);
  if (target <= 0) return;
  if (target < kBorder) GiveBall(target, true);
  else OutEvent(target);
}

void Kick() {
  const MatchMode& mode = CurrentMatchMode();
  if (mode.kickStarts) mode.kickStarts();
  if (SequenceRunning()) return;
  if (game.throwInPending) {
    StopBallAndSteps();
    StopPassCues();
    game.throwInPending = 0;
    RefereeEvent(RefereeKind::ThrowInFoul);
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
  if (mode.actionEnded) mode.actionEnded();
  StopBallAndSteps();
  StopPassCues();
  static constexpr int kKickSounds[5] = {kMatchHook, kMatchKick1, kMatchKick1 + 1, kMatchKick1 + 2, kMatchKick1 + 3};
  SoundPlayWait(Snd(kKickSounds[Random() % 5]), 0, 0);
  const bool up = game.upHeld != 0;
  if (const ForwardShot* shot = ShotOf(p.id); shot && !(p.facing == shot->facing && up == shot->upHeld)) {
    SoundPlayWait(Snd(shot->missSound), 0, 0);
    GiveBall(shot->missTo, true);
    return;
  }
  if (p.id == kOwnKeeper && p.facing != game.directionCode) {
    GoalScored(Team::Computer);
    p.facing = kFacingForward;
    return;
  }
  p.strength = up ? 2 : 1;
  const int res = KickTarget(p);
  if (res == -1) {
    GoalScored(Team::Computer);
    p.facing = kFacingForward;
  } else if (res == -2) {
    SoundPlayWait(Snd(kMatchHitThePost), 0, 0);
    GiveBall(101, true);
  } else if (res >= 12 && res < kBorder) {
    GiveBall(res, true);
    p.facing = kFacingForward;
  } else if (res >= kBorder) {
    OutEvent(res);
    p.facing = kFacingForward;
  } else if (IsOwnId(res)) {
    if (p.facing == game.directionCode && game.passDir == game.directionCode) GiveBall(PassReceiver(p.id, res), true);
    else MisdirectedPass();
    p.facing = kFacingForward;
  }
}
