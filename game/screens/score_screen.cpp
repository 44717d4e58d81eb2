// The score screen: the final score spoken word by word, a second's pause, then the
// main menu.
#include "game/screens/screens.h"
#include "game/screens/spoken_numbers.h"
#include "game/shell/game_state.h"
#include "platform/clock.h"

bool EnterScore() {
  SayScore();
  return true;
}

void ScoreTick() {
  if (FinalScoreIntroPlaying()) return;
  if (!SpeechAtWord()) {
    game.tickEnabled = 0;
    return;
  }
  if (AdvanceSpeech()) return;
  platform::ClockSleep(1000);
  if (game.screen == SCREEN_SCORE) ReturnToMainMenu();
}
