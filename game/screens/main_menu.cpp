// The main menu, its background loop, and the exit of the game.
#include "game/partner/partner_menu.h"
#include "game/profile/send_score.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/lessons.h"
#include "game/screens/match_time.h"
#include "game/screens/saved_game.h"
#include "game/screens/screens.h"
#include "game/screens/speaker_test.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"

namespace {

enum MainMenuItem : int32_t {
  kHint = 0,
  kStartGame = 1,
  kLoadGame = 2,
  kPlayWithPartner = 3,
  kLearnGameSounds = 4,
  kFinalScore = 5,
  kSendScore = 6,
  kTestSpeakers = 7,
  kTime = 8,
  kQuit = 9,
  kBackground = 10,
  kCantLoadGame = 11,
};

SoundHandle Background() { return game.mainMenuSounds[kBackground]; }

// Acts on the current item; false means leave the game.
bool ActOnItem() {
  switch (game.mainMenuIndex) {
    case kStartGame:
      StopMainMenuSounds();
      game.screen = SCREEN_DIFFICULTY;
      EnterDifficultyMenu();
      game.tickEnabled = 1;
      return true;
    case kLoadGame:
      StopMainMenuSounds();
      if (LoadSavedGame()) {
        StopMenuBackground();
      } else {
        SoundPlayWait(game.mainMenuSounds[kCantLoadGame], 0, 0);
        AnnounceMainMenuItem();
      }
      return true;
    case kPlayWithPartner:
      game.screen = SCREEN_PARTNER_MENU;
      if (EnterPartnerMenu()) {
        StopMenuBackground();
      } else {
        game.screen = SCREEN_MAIN_MENU;
        AnnounceMainMenuItem();
      }
      return true;
    case kLearnGameSounds:
      game.screen = SCREEN_LESSONS;
      StopMainMenuSounds();
      if (EnterLessons()) game.tickEnabled = 1;
      else game.screen = SCREEN_MAIN_MENU;
      return true;
    case kFinalScore:
      game.screen = SCREEN_SCORE;
      StopMainMenuSounds();
      SayScore();
      return true;
    case kSendScore:
      if (game.matchPoints == 0) return true;
      StopMainMenuSounds();
      game.screen = EnterSendScore() ? SCREEN_SEND_SCORE : SCREEN_MAIN_MENU;
      return true;
    case kTestSpeakers:
      game.screen = SCREEN_SPEAKER_TEST;
      StopMainMenuSounds();
      if (!RunSpeakerTest()) game.screen = SCREEN_MAIN_MENU;
      return true;
    case kTime:
      StopMainMenuSounds();
      game.screen = EnterMatchTime() ? SCREEN_MATCH_TIME : SCREEN_MAIN_MENU;
      // Its tick presents "45" after the hint; the main menu's own tick had switched ticks off.
      if (game.screen == SCREEN_MATCH_TIME) game.tickEnabled = 1;
      return true;
    case kQuit:
      StopMainMenuSounds();
      StopMenuBackground();
      return false;
    default:
      return true;
  }
}

}  // namespace

void EnterMainMenu() {
  game.mainMenuIndex = kHint;
  SoundLoop(Background(), 0, 0);
  SoundPlay(game.mainMenuSounds[kHint], 0, 0);
}

void MainMenuTick() {
  if (SoundIsPlaying(game.mainMenuSounds[kHint]) || !game.tickEnabled || game.mainMenuIndex != kHint) return;
  game.tickEnabled = 0;
  game.mainMenuIndex = kStartGame;
  AnnounceMainMenuItem();
}

bool MainMenuKey(uint32_t key) {
  switch (key) {
    case kKeyUp:
      game.mainMenuIndex = MenuUp(game.mainMenuIndex, kQuit);
      AnnounceMainMenuItem();
      return true;
    case kKeyDown:
      game.mainMenuIndex = MenuDown(game.mainMenuIndex, kQuit);
      AnnounceMainMenuItem();
      return true;
    case kKeyEscape:
      game.mainMenuIndex = kQuit;
      return ActOnItem();
    case kKeyEnter:
      if (game.mainMenuIndex == kHint) game.mainMenuIndex = kStartGame;
      return ActOnItem();
    default:
      return true;
  }
}

void ReturnToMainMenu() {
  game.screen = SCREEN_MAIN_MENU;
  if (!SoundIsLooping(Background())) SoundLoop(Background(), 0, 0);
  AnnounceMainMenuItem();
}

void AnnounceMainMenuItem() {
  StopMainMenuSounds();
  if (game.mainMenuIndex >= 0 && game.mainMenuIndex <= kQuit)
    SoundPlay(game.mainMenuSounds[game.mainMenuIndex], 0, 0);
}

void StopMainMenuSounds() {
  for (int i = 0; i < kMainMenuSoundCount; ++i)
    if (i != kBackground) SoundStop(game.mainMenuSounds[i]);
  StopNumberSounds();
}

void StopMenuBackground() { SoundStop(Background()); }

void ExitGame() {
  game.endSound = SoundLoad(kExitSoundName);
  SoundPlayWait(game.endSound, 0, 0);
  SoundRelease(game.endSound);
  game.endSound = nullptr;
}
