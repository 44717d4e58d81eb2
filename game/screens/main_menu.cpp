// The main menu, its background loop, and the exit of the game.
#include "game/partner/partner.h"
#include "game/profile/send_score.h"
#include "game/screens/screens.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"

namespace {

// Each value is a slot in game.mainMenuSounds. Those from kHint to kQuit are also menu positions,
// while the last three are used only as sounds. A new item therefore needs its sound in the same
// slot and a place before kQuit, the limit of the arrow keys.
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
  kNothingToSend = 12,
};

SoundHandle Background() { return game.mainMenuSounds[kBackground]; }

// Acts on the current item; false means leave the game.
bool ActOnItem() {
  switch (game.mainMenuIndex) {
    case kStartGame:
      StopMainMenuSounds();
      EnterScreen(SCREEN_DIFFICULTY);
      // MainMenuTick switches ticks off once the hint is over, and the difficulty menu needs them
      // to move on from its opening phrase.
      game.tickEnabled = 1;
      return true;
    case kLoadGame:
      StopMainMenuSounds();
      // The background is stopped only after a successful load, so a failed one leaves the player
      // in a menu that still sounds like one.
      if (LoadSavedGame()) {
        StopMenuBackground();
      } else {
        // Played to its end, because AnnounceMainMenuItem stops the menu's sounds and would cut
        // the phrase short.
        SoundPlayWait(game.mainMenuSounds[kCantLoadGame], 0, 0);
        AnnounceMainMenuItem();
      }
      return true;
    case kPlayWithPartner:
      if (EnterScreen(SCREEN_PARTNER_MENU)) {
        StopMenuBackground();
      } else {
        SwitchScreen(SCREEN_MAIN_MENU);
        AnnounceMainMenuItem();
      }
      return true;
    case kLearnGameSounds:
      StopMainMenuSounds();
      if (EnterScreen(SCREEN_LESSONS)) game.tickEnabled = 1;
      else SwitchScreen(SCREEN_MAIN_MENU);
      return true;
    case kFinalScore:
      StopMainMenuSounds();
      EnterScreen(SCREEN_SCORE);
      return true;
    case kSendScore:
      StopMainMenuSounds();
      // Points are zero when there is nothing to send, and also after a successful submission,
      // which clears them.
      if (game.matchPoints == 0) {
        SoundPlay(game.mainMenuSounds[kNothingToSend], 0, 0);
        return true;
      }
      if (!EnterScreen(SCREEN_SEND_SCORE)) SwitchScreen(SCREEN_MAIN_MENU);
      return true;
    case kTestSpeakers:
      StopMainMenuSounds();
      if (!EnterScreen(SCREEN_SPEAKER_TEST)) SwitchScreen(SCREEN_MAIN_MENU);
      return true;
    case kTime:
      StopMainMenuSounds();
      // Its tick presents "45" after the hint; the main menu's own tick had switched ticks off.
      if (EnterScreen(SCREEN_MATCH_TIME)) game.tickEnabled = 1;
      else SwitchScreen(SCREEN_MAIN_MENU);
      return true;
    case kQuit:
      StopMainMenuSounds();
      StopMenuBackground();
      // Passes through MenuKey to MainMenuKey, which plays the exit phrase and returns false in
      // turn.
      return false;
    default: return true;
  }
}

}  // namespace

bool EnterMainMenu() {
  game.mainMenuIndex = kHint;
  SoundLoop(Background(), 0, 0);
  SoundPlay(game.mainMenuSounds[kHint], 0, 0);
  return true;
}

void MainMenuTick() {
  // Acts only when the hint has ended and the player has not moved yet; a key pressed during the
  // hint changes the index and so cancels the automatic step.
  if (SoundIsPlaying(game.mainMenuSounds[kHint]) || !game.tickEnabled || game.mainMenuIndex != kHint) return;
  game.tickEnabled = 0;
  game.mainMenuIndex = kStartGame;
  AnnounceMainMenuItem();
}

namespace {

// False: the player chose to leave the game.
bool MenuKey(uint32_t key) {
  switch (key) {
    case kKeyUp:
      game.mainMenuIndex = MenuUp(game.mainMenuIndex, kQuit);
      AnnounceMainMenuItem();
      return true;
    case kKeyDown:
      game.mainMenuIndex = MenuDown(game.mainMenuIndex, kQuit);
      AnnounceMainMenuItem();
      return true;
    // Escape does the same as choosing the quit item.
    case kKeyEscape: game.mainMenuIndex = kQuit; return ActOnItem();
    case kKeyEnter:
      // Enter during the hint starts a game, as if the first item had been reached.
      if (game.mainMenuIndex == kHint) game.mainMenuIndex = kStartGame;
      return ActOnItem();
    default: return true;
  }
}

}  // namespace

bool MainMenuKey(uint32_t key, int, int) {
  if (MenuKey(key)) return true;
  ExitGame();
  return false;
}

// The way back from other screens. Unlike EnterMainMenu it keeps mainMenuIndex, so the player
// hears the item they left from. The loop check is needed because some screens stop the background
// and others leave it playing, and it should not start over.
void ReturnToMainMenu() {
  SwitchScreen(SCREEN_MAIN_MENU);
  if (!SoundIsLooping(Background())) SoundLoop(Background(), 0, 0);
  AnnounceMainMenuItem();
}

void AnnounceMainMenuItem() {
  StopMainMenuSounds();
  if (game.mainMenuIndex >= 0 && game.mainMenuIndex <= kQuit) SoundPlay(game.mainMenuSounds[game.mainMenuIndex], 0, 0);
}

void StopMainMenuSounds() {
  // The background is spared because this runs on every move through the menu, and the loop has to
  // continue beneath the items.
  for (int i = 0; i < kMainMenuSoundCount; ++i)
    if (i != kBackground) SoundStop(game.mainMenuSounds[i]);
  StopNumberSounds();
}

void StopMenuBackground() { SoundStop(Background()); }

// Waits for the phrase to finish before releasing it, since the game is left right after this
// call.
void ExitGame() {
  game.endSound = SoundLoad(kExitSoundName);
  SoundPlayWait(game.endSound, 0, 0);
  SoundRelease(game.endSound);
  game.endSound = nullptr;
}
