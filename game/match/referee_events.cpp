// The referee, restart and out-of-play sequences, corners, and the goal
// celebrations. A sequence plays one phrase per tick once the previous has ended;
// its last step hands the ball over.
#include <array>
#include <cstdlib>
#include <string>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"
#include "platform/clock.h"

namespace {

struct Phrases {
  int count;
  std::array<int, 3> sounds;
};

bool AnyPlaying(std::initializer_list<int> sounds) {
  for (int s : sounds)
    if (SoundIsPlaying(Snd(s))) return true;
  return false;
}

void EndSequence(MatchSequence& seq) {
  seq.active = 0;
  seq.step = 0;
}

// Plays the phrase of the current step and moves on (false); once all are played,
// ends the sequence and says whether it ran to its last step.
bool PhrasesDone(MatchSequence& seq, const Phrases& phrases) {
  if (seq.step < phrases.count) {
    SoundPlay(Snd(phrases.sounds[static_cast<std::size_t>(seq.step)]), 0, 0);
    seq.step += 1;
    return false;
  }
  const bool last = seq.step == phrases.count;
  EndSequence(seq);
  return last;
}

struct RefereeCall {
  Phrases phrases;
  int to;  // 0: the team that did not hold the ball
};

// By RefereeKind, from 1.
constexpr std::array<RefereeCall, 6> kRefereeCalls = {{
    {{3, {kMatchFoulCall, kMatchWhistle2, kMatchPenalty}}, kCpuNine},  // TackleFoul
    {{2, {kMatchWhistle2, kMatchFree, 0}}, 0},                         // StalledPossession
    {{2, {kMatchWhistle2, kMatchPenalty, 0}}, kOwnNine},               // CpuFoul
    {{2, {kMatchWhistle2, kMatchFree, 0}}, 101},                       // ThrowInFoul
    {{2, {kMatchWhistle2, kMatchPenalty, 0}}, kCpuNine},               // CatchFoul
    {{2, {kMatchWhistle2, kMatchPenalty, 0}}, kCpuNine},               // CtrlFoul
}};

// By RestartKind, from 1.
constexpr std::array<Phrases, 5> kRestartPhrases = {{
    {2, {kMatchCatchOwn, kMatchGoalKick, 0}},  // GoalKick
    {1, {kMatchTime2, 0, 0}},                  // SecondHalf
    {1, {kMatchTime1, 0, 0}},                  // KickOff
    {1, {kMatchCpuContinue, 0, 0}},            // AfterCpuGoal
    {1, {kMatchOwnContinue, 0, 0}},            // AfterOwnGoal
}};

// Index into a table by kind from 1, or -1 for a kind the table does not hold.
template <typename Kind, typename Table>
int KindIndex(Kind kind, const Table& table) {
  const int i = static_cast<int>(kind) - 1;
  return i >= 0 && i < static_cast<int>(table.size()) ? i : -1;
}

// A goal celebration by scorer: the computer's goal roars near the listener with
// the groans far out, the player's goal the other way round.
struct Celebration {
  int32_t MatchFields::*goals;
  bool locksActions;  // a goal of the computer's team blocks catches and tackles
  int call;
  int32_t callVolume;
  int32_t roarPan;  // bgrn3: copy 1 at -pan, copy 2 at +pan
  int32_t roarVolume;
  int32_t missPan;  // miss: likewise, at volume 0
};

// By Team.
constexpr std::array<Celebration, 2> kCelebrations = {{
    {&MatchFields::goalsPlayer, false, kMatchGoal1, 0, 10000, 0, 2000},
    {&MatchFields::goalsComputer, true, kMatchGoal2, -300, 2000, -500, 10000},
}};

// The follow sequence's step once it has called a corner (the out's steps are 1 to 3).
constexpr int32_t kFollowCornerCalled = 10;

void Award(OutSequence& out, bool follow) {
  const int cell = FindCell(out.cell);
  if (cell >= 0 && follow) {
    // The other side put the ball out, so this side restarts, with Ctrl. Said as such even
    // when the other side's ball message has already made this side's player the holder.
    game.throwInPending = 1;
    SoundPlayWait(Snd(kMatchOwnContinue), 0, 0);
  } else if (cell >= 0) {
    const int row = cell / kPitchCols;
    const int column = cell % kPitchCols;
    if (!OurSideHolds(game.ballHolder)) {
      SoundPlayWait(Snd(kMatchOwnContinue), 0, 0);
      NearestPlayer(row, column, true);
    } else {
      SoundPlayWait(Snd(kMatchCpuContinue), 0, 0);
      NearestPlayer(row, column, false);
    }
  }
  out.active = 0;
  out.step = 0;
}

}  // namespace

bool SequenceRunning() {
  return game.outEvent.active || game.refereeEvent.active || game.restartEvent.active || game.goalCelebration ||
         game.outFollow.active || game.refereeFollow.active || game.restartFollow.active;
}

namespace {

// The referee's call, found here (gives the ball) or heard from the other side's game
// (whose ball message gives it).
void RunReferee(MatchSequence& seq, RefereeKind kind, bool follow) {
  if (MatchOver()) return;
  const MatchMode& mode = CurrentMatchMode();
  seq.kind = static_cast<int32_t>(kind);
  if (AnyPlaying({kMatchWhistle2, kMatchPenalty, kMatchFree, kMatchFoulCall})) return;
  if (!seq.active && follow) {
    for (OwnPlayer& p : game.ownPlayers) p.hasBall = 0;
    if (mode.ballTakenByCall) mode.ballTakenByCall();
  } else if (!seq.active && mode.callStarts) {
    mode.callStarts(seq.kind);
  }
  seq.active = 1;
  const int i = KindIndex(kind, kRefereeCalls);
  if (i < 0) {
    EndSequence(seq);
    return;
  }
  if (mode.callsStopBallSounds && !follow && seq.step == 0) {
    StopBallAndSteps();
    SoundStop(Snd(kMatchBreath1 + 1));
    StopPassCues();
  }
  const RefereeCall& call = kRefereeCalls[static_cast<std::size_t>(i)];
  if (!PhrasesDone(seq, call.phrases)) return;
  if (follow) return;
  if (mode.catchFoulEndsAction && kind == RefereeKind::CatchFoul) game.actionLock = 0;
  GiveBall(call.to != 0 ? call.to : (OurSideHolds(game.ballHolder) ? kCpuFirst : kOwnFirst), false);
}

}  // namespace

void RefereeEvent(RefereeKind kind) { RunReferee(game.refereeEvent, kind, false); }
void RefereeFollow(RefereeKind kind) { RunReferee(game.refereeFollow, kind, true); }

void RestartEvent(RestartKind kind) {
  if (MatchOver()) return;
  MatchSequence& seq = game.restartEvent;
  seq.kind = static_cast<int32_t>(kind);
  if (AnyPlaying({kMatchFree, kMatchCatchOwn, kMatchTime2, kMatchTime1, kMatchOwnContinue, kMatchCpuContinue})) return;
  seq.active = 1;
  const int i = KindIndex(kind, kRestartPhrases);
  if (i < 0) {
    EndSequence(seq);
    return;
  }
  const MatchMode& mode = CurrentMatchMode();
  if (mode.secondHalfCalled && kind == RestartKind::SecondHalf && seq.step == 0) mode.secondHalfCalled();
  if (!PhrasesDone(seq, kRestartPhrases[static_cast<std::size_t>(i)])) return;
  switch (kind) {
    case RestartKind::GoalKick: GiveBall(kOwnKeeper, false); break;
    case RestartKind::SecondHalf:
      GiveBall(OurSideHolds(game.ballHolder) ? kOwnFirst : kCpuFirst, false);
      game.clockSeconds = 0;
      game.halfOver = 0;
      game.clockMinutes = game.matchMinutes;
      break;
    case RestartKind::KickOff:
      GiveBall(kOwnFirst, false);
      platform::ClockSleep(600);
      SelectPlayer(kKey1);
      break;
    case RestartKind::AfterCpuGoal: GiveBall(kCpuFirst, false); break;
    case RestartKind::AfterOwnGoal:
      if (mode.ownGoalKickOffGiven) GiveBall(kOwnFirst, false);  // else the other side's kick-off message gives it
      break;
  }
}

namespace {

void RunOffside(OutSequence& out, bool follow) {
  if (out.step == 1) {
    SoundPlay(Snd(kMatchOffSide), 0, 0);
    out.step = 2;
    return;
  }
  Award(out, follow);
}

// Called by the side that found the out; the follower only says "corner" and waits for
// the other side's restart.
void RunCorner(OutSequence& out, bool follow) {
  if (!follow) {
    CornerKick();
    if (!out.active) out.step = 0;
    return;
  }
  if (SoundIsPlaying(Snd(kMatchCorner))) return;
  if (out.step == 1) {
    SoundPlay(Snd(kMatchCorner), 0, 0);
    out.step = kFollowCornerCalled;
    return;
  }
  out.active = 0;
  out.step = 0;
}

void RunThrowIn(OutSequence& out, bool follow, int holder) {
  if (out.step == 1) {
    SoundPlay(Snd(kMatchOut), 0, 0);
    out.step = 2;
    return;
  }
  if (out.step == 2) {
    SoundPlay(Snd(kMatchThrowIn), 0, 0);
    out.step = 3;
    return;
  }
  if (!OurSideHolds(holder) && CurrentMatchMode().otherThrowInsHere)
    game.throwInPending = 1;  // the computer put it out: take it with Ctrl
  Award(out, follow);
}

// The ball left the pitch: found here, by a kick of this side (it draws the offside
// choice, tells the mode and gives the ball), or heard from the other side's game (this
// side takes the restart with Ctrl; the other side's ball message gives it).
void RunOut(OutSequence& out, bool follow) {
  if (MatchOver()) return;
  const MatchMode& mode = CurrentMatchMode();
  if (out.step == 0 && !follow) {
    out.offsideChoice = Random() % 2;
    // Told again while the whistle waits, so that the last word holds the draw in force.
    if (mode.outCalled) mode.outCalled(out.cell + (out.offsideChoice == 0 ? 10000 : 20000));
  }
  out.active = 1;
  if (AnyPlaying({kMatchWhistle2, kMatchOffSide, kMatchOut, kMatchThrowIn})) return;
  if (out.step == 0) {
    SoundPlay(Snd(kMatchWhistle2), 0, 0);
    out.step = 1;
    return;
  }
  if (out.offsideChoice == 0) {
    RunOffside(out, follow);
    return;
  }
  const int h = game.ballHolder;
  const bool nextToGoalLine = h == 1 || h == 2 || h == 101 || h == 102;
  // The follower looks at the holder once, after the whistle: the other side's ball message
  // for the restart may arrive while the phrases play and must not change the call.
  const bool corner = follow ? out.step == kFollowCornerCalled || (out.step == 1 && nextToGoalLine) : nextToGoalLine;
  if (corner) RunCorner(out, follow);
  else RunThrowIn(out, follow, h);
}

}  // namespace

void OutEvent(int cell) {
  game.outEvent.cell = cell;
  RunOut(game.outEvent, false);
}

void OutFollow(int value) {
  OutSequence& out = game.outFollow;
  const bool start = !out.active;
  // A repeat sent while the other side's whistle waited carries the choice in force.
  if (start || out.step <= 1) {
    out.offsideChoice = value > 20000 ? 1 : 0;
    out.cell = value - (value > 20000 ? 20000 : 10000);
  }
  if (!start) return;
  out.step = 0;
  RunOut(out, true);
}

void OutFollowStep() { RunOut(game.outFollow, true); }

void RestartFollow(RestartKind kind) {
  if (game.half > 2) return;
  MatchSequence& seq = game.restartFollow;
  seq.kind = static_cast<int32_t>(kind);
  if (AnyPlaying(
          {kMatchFree, kMatchCatchOwn, kMatchCatchCpu, kMatchTime2, kMatchTime1, kMatchOwnContinue, kMatchCpuContinue}))
    return;
  seq.active = 1;
  if (kind == RestartKind::GoalKick) {
    // The other side's goalkeeper caught the ball; his goal kick comes as a ball message.
    if (seq.step == 0) {
      StopBallAndSteps();
      StopCommentary();
      StopPassCues();
      SoundPlay(Snd(kMatchCatchCpu), 0, 0);
      for (OwnPlayer& p : game.ownPlayers) p.hasBall = 0;
      game.ballHolder = kCpuKeeper;
      if (const MatchMode& mode = CurrentMatchMode(); mode.ballTakenByCall) mode.ballTakenByCall();
      seq.step = 1;
    } else if (seq.step == 1) {
      SoundPlay(Snd(kMatchGoalKick), 0, 0);
      seq.step = 2;
    } else {
      EndSequence(seq);
    }
    return;
  }
  if (kind == RestartKind::SecondHalf) {
    if (seq.step == 0) {
      SoundPlay(Snd(kMatchTime2), 0, 0);
      seq.step = 1;
      return;
    }
    game.clockSeconds = 0;
    game.halfOver = 0;
    game.clockMinutes = game.matchMinutes;
  }
  EndSequence(seq);  // and any kind the other side does not start
}

void CornerKick() {
  if (SoundIsPlaying(Snd(kMatchCorner))) return;
  StopBallAndSteps();
  StopPassCues();
  if (game.cornerStep == 0) {
    SoundPlay(Snd(kMatchCorner), 0, 0);
    game.cornerStep = 1;
    return;
  }
  game.cornerStep = 0;
  switch (game.ballHolder) {
    case 1: GiveBall(110, false); break;
    case 2: GiveBall(108, false); break;
    case 101: GiveBall(10, false); break;
    case 102: GiveBall(8, false); break;
    default: break;
  }
  game.outEvent.active = 0;
}

void NearestPlayer(int row, int column, bool ownTeam) {
  StopFootsteps();
  int bestRow = 10;
  int bestColumn = 10;
  int candidate = 0;
  for (int i = 0; i < kPitchCells; ++i) {
    const int v = PitchValue(i);
    const bool side = ownTeam ? v < 100 : (v > 12 && v < kBorder);
    if (!side) continue;
    const int dr = std::abs(i / kPitchCols - row);
    const int dc = std::abs(i % kPitchCols - column);
    if (dr < bestRow) {
      bestRow = dr;
      candidate = v;
    }
    if (dc < bestColumn) {
      bestColumn = dc;
      candidate = v;
    }
  }
  GiveBall(candidate, false);
}

void GoalScored(Team scorer) {
  if (MatchOver()) return;
  const MatchMode& mode = CurrentMatchMode();
  const Celebration& c = kCelebrations[static_cast<std::size_t>(scorer)];
  if (mode.goalScored) mode.goalScored(scorer);
  // A goal of this team found by the other side's game leaves the footsteps and the other cues.
  const bool foundElsewhere = mode.ownGoalsFoundElsewhere && scorer == Team::Player;
  if (!foundElsewhere) StopFootsteps();
  if (c.locksActions) game.actionLock = 1;
  StopBallAndSteps();
  if (foundElsewhere) SoundStop(Snd(kMatchPass1));
  else StopPassCues();
  game.*c.goals += 1;
  const int32_t callVolume = mode.goalsAtFullVolume ? 0 : c.callVolume;
  const int32_t roarVolume = mode.goalsAtFullVolume ? 0 : c.roarVolume;
  SoundPlay(Snd(c.call), 0, callVolume);
  StopExcitedCrowd();
  SoundPlay(Snd(kMatchGoalRoar), -c.roarPan, roarVolume);
  platform::ClockSleep(100);
  SoundPlay(Snd(kMatchGoalRoar + 1), c.roarPan, roarVolume);
  SoundPlay(Snd(kMatchMiss), -c.missPan, 0);
  platform::ClockSleep(100);
  SoundPlay(Snd(kMatchMiss + 1), c.missPan, 0);
  StopNumberSounds();
  StopCommentary();
  game.goalCelebration = 1;
}
