// The help pages: records loaded each time help opens (their samples read again as each
// plays) and released when it closes.
#include "game/screens/screens.h"

#include "game/match/match.h"
#include "game/screens/help_sound_table.h"
#include "game/shell/game_state.h"
#include "platform/keys.h"

namespace {

void StopHelpSounds() {
  for (SoundHandle h : game.helpSounds) SoundStop(h);
}

void Announce() {
  StopHelpSounds();
  SoundPlay(game.helpSounds[game.helpIndex], 0, 0);
}

void CloseHelp() {
  StopHelpSounds();
  SoundSetRelease(game.helpSounds, game.helpReleased);
  game.helpShown = 0;
  if (game.screen == SCREEN_MATCH) ResumeMatch();
}

}  // namespace

bool OpenHelp() {
  game.helpCount = kHelpSoundCount;
  // Long records heard one at a time at the centre: only the one playing holds its samples.
  if (!SoundSetLoad(game.helpSounds, HelpSoundNames(), game.helpReleased, SoundLoadOnPlay)) return false;
  game.helpIndex = 0;
  SoundPlay(game.helpSounds[0], 0, 0);
  game.tickEnabled = 0;
  StopMatchSounds();
  StopNumberSounds();
  return true;
}

void HelpKey(uint32_t key) {
  const int last = game.helpCount - 1;
  switch (key) {
    case kKeyUp:  // the hint is not part of the ring
      game.helpIndex -= 1;
      if (game.helpIndex < 1) game.helpIndex = last;
      Announce();
      break;
    case kKeyDown:
      game.helpIndex += 1;
      if (game.helpIndex > last) game.helpIndex = 1;
      Announce();
      break;
    case kKeyEnter:
      if (game.helpIndex == last) CloseHelp();
      else Announce();
      break;
    case kKeyEscape: CloseHelp(); break;
    default: break;
  }
}
