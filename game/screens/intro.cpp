#include "game/screens/intro.h"

#include "game/screens/menu_sounds.h"
#include "game/shell/game_state.h"

namespace {

constexpr uint32_t kKeyCtrl = 17;

void LeaveIntro() {
  SoundRelease(game.introSound);
  game.introSound = nullptr;
  game.screen = SCREEN_MAIN_MENU;
  EnterMainMenu();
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

void IntroKey(uint32_t key) {
  if (key != kKeyCtrl) return;
  SoundStop(game.introSound);
  LeaveIntro();
}
