#include "game/screens/screens.h"

#include "game/screens/menu_sounds.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"

namespace {

void LeaveIntro() {
  SoundRelease(game.introSound);
  game.introSound = nullptr;
  EnterScreen(SCREEN_MAIN_MENU);
}

}  // namespace

void StartIntro() {
  game.introSound = SoundLoad(kIntroSoundName);
  SoundPlay(game.introSound, 0, 0);
}

void IntroTick() {
  // The timer may beat the window's first paint: the intro has not even started yet.
  if (!game.introStarted) return;
  if (SoundIsPlaying(game.introSound)) return;
  LeaveIntro();
}

bool IntroKey(uint32_t key, int, int) {
  if (key != kKeyCtrl) return true;
  SoundStop(game.introSound);
  LeaveIntro();
  return true;
}
