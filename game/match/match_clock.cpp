// The clock of the half, the final whistle of a half and the end of the match.
#include <string>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"

namespace {

// Runs the half's countdown and what follows it. AdvanceClock takes off one second and turns false
// once the minutes fall below zero. EndOfHalf whistles and sets halfOver; HalfTransition can then
// be called again and again, doing nothing until the phrase picked by HalfOverPhrase has ended,
// and then restarts play or settles the result.
int HalfOverPhrase() { return game.half == 1 ? kMatchTimeOver : kMatchTimeOver2; }

}  // namespace

void LeaveMatch() {
  game.tickEnabled = 0;
  StopMatchSounds();
  ReleaseMatchSounds();
  EnterScreen(SCREEN_GAME_OVER);
}

bool AdvanceClock() {
  game.clockSeconds -= 1;
  // 5:00 goes to 4:59. 0:00 goes to -1:59, and the negative minute makes the result false.
  if (game.clockSeconds < 0) {
    game.clockMinutes -= 1;
    game.clockSeconds = kLastSecond;
    const MatchMode& mode = CurrentMatchMode();
    if (mode.minuteChanged) mode.minuteChanged();
  }
  return game.clockMinutes >= 0;
}

void EndOfHalf() {
  StopBallAndSteps();
  StopPassCues();
  SoundPlayWait(Snd(kMatchWhistle2), 0, 0);
  SoundPlay(Snd(HalfOverPhrase()), 0, 0);
  SoundPlay(Snd(kMatchApplause1), -kPanFar, 0);
  SoundPlay(Snd(kMatchApplause2), kPanFar, 0);
  game.halfOver = 1;
}

void HalfTransition() {
  if (SoundIsPlaying(Snd(HalfOverPhrase()))) return;
  // Raised only once the phrase is silent: HalfOverPhrase reads half, so an earlier change would
  // test the wrong sound.
  game.half += 1;
  if (game.half == 2) {
    RestartEvent(RestartKind::SecondHalf);
    if (const MatchMode& mode = CurrentMatchMode(); mode.secondHalfStarts) mode.secondHalfStarts();
    return;
  }
  if (game.half != 3) return;
  if (const MatchMode& mode = CurrentMatchMode(); mode.fullTime && mode.fullTime()) return;
  if (game.goalsPlayer > game.goalsComputer) {
    game.matchPoints = 2;
    game.outcomeCode = kOutcomeWon;
  } else if (game.goalsPlayer == game.goalsComputer) {
    game.matchPoints = 1;
  } else {
    game.matchPoints = 0;
    game.outcomeCode = kOutcomeLostToComputer;
  }
  LeaveMatch();
}
