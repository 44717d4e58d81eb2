// The referee, restart and out-of-play sequences, corners, and the two goal
// celebrations. A sequence plays one phrase per tick once the previous has ended;
// its last step hands the ball over.
#include <array>
#include <cstdlib>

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

// Plays the phrase of the current step and moves on; false once all are played.
bool NextPhrase(MatchSequence& seq, const Phrases& phrases) {
  if (seq.step >= phrases.count) return false;
  SoundPlay(Snd(phrases.sounds[static_cast<std::size_t>(seq.step)]), 0, 0);
  seq.step += 1;
  return true;
}

void EndSequence(MatchSequence& seq) {
  seq.active = 0;
  seq.step = 0;
}

void Award() {
  OutSequence& out = game.outEvent;
  const int cell = FindCell(out.cell);
  if (cell >= 0) {
    const int row = cell / kPitchCols;
    const int column = cell % kPitchCols;
    if (game.ballHolder >= 100) {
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

void StopExcitedCrowd() {
  SoundStop(Snd(kMatchExcitedCrowd));
  SoundStop(Snd(kMatchExcitedCrowd + 1));
}

}  // namespace

void RefereeEvent(int kind) {
  MatchSequence& seq = game.refereeEvent;
  seq.kind = kind;
  if (AnyPlaying({kMatchWhistle2, kMatchPenalty, kMatchFree, kMatchFoulCall})) return;
  seq.active = 1;
  Phrases phrases{};
  int to = 0;
  switch (kind) {
    case 1: phrases = {3, {kMatchFoulCall, kMatchWhistle2, kMatchPenalty}}; to = 109; break;
    case 2: phrases = {2, {kMatchWhistle2, kMatchFree, 0}}; to = game.ballHolder < 100 ? 101 : 1; break;
    case 3: phrases = {2, {kMatchWhistle2, kMatchPenalty, 0}}; to = 9; break;
    case 4: phrases = {2, {kMatchWhistle2, kMatchFree, 0}}; to = 101; break;
    case 5:
    case 6: phrases = {2, {kMatchWhistle2, kMatchPenalty, 0}}; to = 109; break;
    default: EndSequence(seq); return;
  }
  if (NextPhrase(seq, phrases)) return;
  const bool last = seq.step == phrases.count;
  EndSequence(seq);
  if (last) GiveBall(to, false);
}

void RestartEvent(int kind) {
  MatchSequence& seq = game.restartEvent;
  seq.kind = kind;
  if (AnyPlaying({kMatchFree, kMatchCatchOwn, kMatchTime2, kMatchTime1, kMatchOwnContinue, kMatchCpuContinue})) return;
  seq.active = 1;
  Phrases phrases{};
  switch (kind) {
    case 1: phrases = {2, {kMatchCatchOwn, kMatchGoalKick, 0}}; break;
    case 2: phrases = {1, {kMatchTime2, 0, 0}}; break;
    case 3: phrases = {1, {kMatchTime1, 0, 0}}; break;
    case 4: phrases = {1, {kMatchCpuContinue, 0, 0}}; break;
    case 5: phrases = {1, {kMatchOwnContinue, 0, 0}}; break;
    default: EndSequence(seq); return;
  }
  if (NextPhrase(seq, phrases)) return;
  const bool last = seq.step == phrases.count;
  EndSequence(seq);
  if (!last) return;
  switch (kind) {
    case 1: GiveBall(kOwnKeeper, false); break;
    case 2:
      GiveBall(game.ballHolder < 12 ? 1 : 101, false);
      game.clockSeconds = 0;
      game.halfOver = 0;
      game.clockMinutes = game.matchMinutes;
      break;
    case 3:
      GiveBall(1, false);
      platform::ClockSleep(600);
      SelectPlayer(kKey1);
      break;
    case 4: GiveBall(101, false); break;
    case 5: GiveBall(1, false); break;
    default: break;
  }
}

void OutEvent(int cell) {
  OutSequence& out = game.outEvent;
  out.cell = cell;
  if (out.step == 0) out.offsideChoice = Random() % 2;
  out.active = 1;
  if (AnyPlaying({kMatchWhistle2, kMatchOffSide, kMatchOut, kMatchThrowIn})) return;
  if (out.step == 0) {
    SoundPlay(Snd(kMatchWhistle2), 0, 0);
    out.step = 1;
    return;
  }
  if (out.offsideChoice == 0) {
    if (out.step == 1) {
      SoundPlay(Snd(kMatchOffSide), 0, 0);
      out.step = 2;
      return;
    }
    Award();
    return;
  }
  const int h = game.ballHolder;
  if (h == 1 || h == 2 || h == 101 || h == 102) {  // next to a goal line: a corner
    CornerKick();
    if (!out.active) out.step = 0;
    return;
  }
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
  if (h > 12) game.throwInPending = 1;  // the computer put it out: take it with Ctrl
  Award();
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

void CpuScores() {
  StopFootsteps();
  game.actionLock = 1;
  StopBallAndSteps();
  StopPassCues();
  game.goalsComputer += 1;
  SoundPlay(Snd(kMatchGoal2), 0, -300);
  StopExcitedCrowd();
  SoundPlay(Snd(kMatchGoalRoar), -2000, -500);
  platform::ClockSleep(100);
  SoundPlay(Snd(kMatchGoalRoar + 1), 2000, -500);
  SoundPlay(Snd(kMatchMiss), -10000, 0);
  platform::ClockSleep(100);
  SoundPlay(Snd(kMatchMiss + 1), 10000, 0);
  StopNumberSounds();
  StopCommentary();
  game.goalCelebration = 1;
}

void PlayerScores() {
  StopFootsteps();
  StopBallAndSteps();
  StopPassCues();
  game.goalsPlayer += 1;
  SoundPlay(Snd(kMatchGoal1), 0, 0);
  StopExcitedCrowd();
  SoundPlay(Snd(kMatchGoalRoar), -10000, 0);
  platform::ClockSleep(100);
  SoundPlay(Snd(kMatchGoalRoar + 1), 10000, 0);
  SoundPlay(Snd(kMatchMiss), -2000, 0);
  platform::ClockSleep(100);
  SoundPlay(Snd(kMatchMiss + 1), 2000, 0);
  StopNumberSounds();
  StopCommentary();
  game.goalCelebration = 1;
}
