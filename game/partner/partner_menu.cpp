// The partner menu: the prompt to make sure the computer is on-line, Y or N.
#include "game/partner/partner.h"
#include "game/partner/partner_sound_table.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"

// The prompt is loaded on the first visit and its handle kept until ReleasePartnerPlay; a failed
// load leaves it null, so the next visit tries again.
bool EnterPartnerMenu() {
  if (!game.checkConnectedSound) game.checkConnectedSound = SoundLoad(kCheckConnectedSoundName);
  if (!game.checkConnectedSound) return false;
  SoundPlay(game.checkConnectedSound, 0, 0);
  return true;
}

bool PartnerMenuKey(uint32_t key, int, int) {
  if (key == kKeyEscape || key == kKeyN) {
    SoundStop(game.checkConnectedSound);
    StopNumberSounds();
    ReturnToMainMenu();
  } else if (key == kKeyY) {
    SoundStop(game.checkConnectedSound);
    StopNumberSounds();
    // A failed entry may already have switched screens, so the return runs only while this menu is
    // still current.
    if (EnterPartnerPlay()) SwitchScreen(SCREEN_PARTNER_SELECT);
    else if (game.screen == SCREEN_PARTNER_MENU) ReturnToMainMenu();
  }
  return true;
}
