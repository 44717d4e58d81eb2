// The end of a match: the result phrase, then the final score.
#include "game/screens/game_over_sound_table.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"

namespace {

void GoOnToScore() {
  game.tickEnabled = 0;
  SoundRelease(game.endSound);
  game.endSound = nullptr;
  EnterScreen(SCREEN_SCORE);
}

}  // namespace

bool AnnounceGameOver() {
  game.saveLocked = 0;
  const std::string& name = OutcomeSoundName(game.outcomeCode);
  game.endSound = name.empty() ? nullptr : SoundLoad(name);
  if (!game.endSound) {
    // Without its phrase the screen would wait for ever: the score follows at once.
    LoadSoundsUnheardInMatch();
    GoOnToScore();
    return true;
  }
  SoundPlay(game.endSound, 0, 0);
  // Loaded while the phrase plays: the score and the menus after it follow without a gap.
  LoadSoundsUnheardInMatch();
  game.tickEnabled = 1;
  return true;
}

void GameOverTick() {
  if (SoundIsPlaying(game.endSound)) return;
  GoOnToScore();
}
