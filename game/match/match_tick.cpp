// The match tick and the simulation step: the sweep of the player's holder and
// the passes of the computer's team.
#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"

namespace {

constexpr int32_t kKeeperWalkSpeed = 50;   // the goalkeeper's sweep while his action runs, where the mode says so
constexpr int32_t kCpuKickVolume = -1250;  // the other team's kick, quieter than the player's own
constexpr int32_t kStalledPossessionSteps = 200;  // steps one team may hold the ball before the referee calls it
constexpr int32_t kShoutTickLast = 50;            // a crowd shout every 51st tick

void OwnHolderStep() {
  OwnPlayer& p = Own(game.ballHolder);
  const int d = game.difficulty;
  const MatchMode& mode = CurrentMatchMode();
  if (mode.keeperWalksDuringAction && game.ballHolder == kOwnKeeper && game.actionLock) p.speed = kKeeperWalkSpeed;
  const int pos = AdvanceSweep(p);
  // Once per sweep through the centre; a restart ball waiting there rings once, when it arrives.
  const bool arrived = p.moving || game.possessionSteps == 1;
  if (mode.centreBell && d == 1 && p.controlled && pos == 0 && arrived && !SoundIsPlaying(Snd(kMatchMiddle)))
    SoundPlay(Snd(kMatchMiddle), 0, 0);
  if (pos >= -kSweepEdge && pos <= kSweepEdge) {
    if (!p.controlled) return;  // the sweep goes on silently
    SoundResumeLoop(Snd(kMatchBall), pos, 0);
    if (!p.fallen) SoundResumeLoop(Snd(kMatchSteps), 0, 0);
    game.fallCountdown -= 1;
    if (game.fallCountdown >= 0) return;
    game.fallCountdown = DrawFallCountdown();
    p.fallen = 1;
    SoundStop(Snd(kMatchSteps));
    SoundPlay(Snd(kMatchFall), 0, 0);
    return;
  }
  if (game.ballHolder == kOwnKeeper) GoalScored(Team::Computer);
  else MisdirectedPass();
}

// 0: no pass this step; -1: the shot goes in; otherwise the cell value reached.
int CpuThink(CpuPlayer& c) {
  c.counter += 1;
  if (c.counter < c.period) return 0;
  const int cell = FindCell(c.id);
  const int column = cell % kPitchCols;
  if (c.mode == 1) {
    if (column >= 2 && column <= 4) c.dir = Random() % 3 + kDirDownRight;  // down-right, down or down-left
    else if (column == kFirstFieldColumn) c.dir = kDirDownRight;
    else if (column == kLastFieldColumn) c.dir = kDirDownLeft;
  } else {
    c.dir = Random() % kDirectionCount + kDirUp;
  }
  if (c.id == kCpuKeeper) {
    c.savesLeft -= 1;
    if (c.savesLeft < 1) {
      c.savesLeft = DrawKeeperSaves();
      return -1;
    }
    static constexpr int kClearanceCount = 5;
    static constexpr int kClearances[kClearanceCount + 1] = {0, 8, 102, 9, 101, 10};  // by the draw 1..5
    c.dir = Random() % kClearanceCount + 1;
    return kClearances[c.dir];
  }
  return Neighbour(cell, c.dir, true);
}

int Intercept(int target) {
  if (!game.tackleMade) return target;
  const int k = Random() % (game.difficulty + 2);
  const int cell = FindCell(target);
  if (cell < 0) return target;
  const int column = cell % kPitchCols;
  const int left = column >= 2 ? PitchValue(cell - 1) : 0;
  const int right = column <= 4 ? PitchValue(cell + 1) : 0;
  if (k == 0 && IsOwnId(left) && Own(left).controlled) return left;
  if (k == 1 && IsOwnId(right) && Own(right).controlled) return right;
  return target;
}

void CpuHolderStep() {
  for (CpuPlayer& c : game.cpuPlayers) {
    if (!c.hasBall) continue;
    c.mode = game.reactionCountdown > 0 ? 1 : 2;
    int target = CpuThink(c);
    if (target == 0) return;
    SoundPlay(Snd(kMatchHook), game.ballPan, kCpuKickVolume);
    game.cpuFoulCountdown -= 1;
    if (game.cpuFoulCountdown < 0) {
      game.cpuFoulCountdown = DrawCpuFoulCountdown();
      StopBallAndSteps();
      StopPassCues();
      RefereeEvent(RefereeKind::CpuFoul);
      return;
    }
    game.reactionCountdown -= 1;
    if (game.reactionCountdown < 0) game.reactionCountdown = DrawReactionCountdown();
    if (target == -1) {
      GoalScored(Team::Player);
      return;
    }
    if (target >= kBorder) {
      OutEvent(target);
      return;
    }
    if (target != kOwnKeeper && target != kCpuKeeper) target = Intercept(target);
    GiveBall(target, true);
  }
}

}  // namespace

void MatchStep() {
  if (SequenceRunning()) return;
  if (CurrentMatchMode().otherTeamMovesItself && IsCpuId(game.ballHolder)) {
    game.possessionSteps = 0;  // the other team's holder is moved by its own game
    return;
  }
  game.possessionSteps += 1;
  if (game.possessionSteps > kStalledPossessionSteps) {
    game.possessionSteps = 0;
    StopBallAndSteps();
    StopPassCues();
    if (IsOwnId(game.ballHolder)) Own(game.ballHolder).hasBall = 0;
    RefereeEvent(RefereeKind::StalledPossession);
    return;
  }
  if (IsOwnId(game.ballHolder)) OwnHolderStep();
  else if (IsCpuId(game.ballHolder)) CpuHolderStep();
}

bool CelebrationTick() {
  if (!game.goalCelebration) return false;
  if (SoundIsPlaying(Snd(kMatchGoalRoar)) || SoundIsPlaying(Snd(kMatchGoal2))) return true;
  game.goalCelebration = 0;
  SoundStop(Snd(kMatchGoalRoar));
  SoundStop(Snd(kMatchGoalRoar + 1));
  SoundStop(Snd(kMatchMiss));
  SoundStop(Snd(kMatchMiss + 1));
  // The side that conceded restarts. A mode may go by who conceded, not by the holder:
  // the other side's kick-off message may already have arrived.
  const MatchMode& mode = CurrentMatchMode();
  const bool againstUs = mode.concededLast ? mode.concededLast() : OurSideHolds(game.ballHolder);
  RestartEvent(againstUs ? RestartKind::AfterCpuGoal : RestartKind::AfterOwnGoal);
  game.actionLock = 0;
  if (mode.actionEnded) mode.actionEnded();
  return true;
}

void StepAndCrowd() {
  game.stepTicks += 1;
  if (game.stepTicks > 1) {
    game.stepTicks = 0;
    MatchStep();
  }
  game.shoutTicks += 1;
  if (game.shoutTicks > kShoutTickLast) {
    game.shoutTicks = 0;
    CrowdShout();
  }
}

void MatchTick() {
  if (game.speaking) game.speaking = AdvanceSpeech() ? 1 : 0;
  if (CelebrationTick()) return;
  if (game.outEvent.active) {
    OutEvent(game.outEvent.cell);
    return;
  }
  if (game.refereeEvent.active) {
    RefereeEvent(static_cast<RefereeKind>(game.refereeEvent.kind));
    return;
  }
  if (game.restartEvent.active) {
    RestartEvent(static_cast<RestartKind>(game.restartEvent.kind));
    return;
  }
  if (game.halfOver) {
    HalfTransition();
    return;
  }
  game.clockTicks += 1;
  if (game.clockTicks > kClockTickLast) {
    game.clockTicks = 0;
    if (!AdvanceClock()) {
      EndOfHalf();
      return;
    }
  }
  StepAndCrowd();
}
