/*
 * Runs the menu that sets game.matchMinutes. Index 0 is the hint, 1 to 6 are the lengths and 7 is
 * the return item. The tick moves from the hint to the first length, and from then on only keys
 * change the index. Leave is the one way out, and it releases the sounds loaded on entry.
 */
#include "game/screens/screens.h"

#include "game/screens/match_time_sound_table.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"

namespace {

constexpr int32_t kReturnItem = 7;

void PlayItem() { MenuAnnounce(game.matchTimeSounds, game.matchTimeIndex); }

void Leave() {
  SoundSetStopAll(game.matchTimeSounds);
  SoundSetRelease(game.matchTimeSounds, game.matchTimeReleased);
  ReturnToMainMenu();
}

}  // namespace

bool EnterMatchTime() {
  if (!SoundSetLoad(game.matchTimeSounds, MatchTimeSoundNames(), game.matchTimeReleased)) return false;
  game.matchTimeIndex = 0;
  SoundPlay(game.matchTimeSounds[0], 0, 0);
  return true;
}

void MatchTimeTick() {
  if (game.matchTimeIndex != 0 || SoundIsPlaying(game.matchTimeSounds[0])) return;
  game.matchTimeIndex = 1;
  SoundPlay(game.matchTimeSounds[1], 0, 0);
}

bool MatchTimeKey(uint32_t key, int, int) {
  if (key == kKeyEscape) {
    Leave();
    return true;
  }
  if (game.matchTimeIndex == 0 || SoundIsPlaying(game.matchTimeSounds[0])) {
    // Any key during the hint only skips it (and nothing is chosen before "45" was heard).
    game.matchTimeIndex = 1;
    PlayItem();
    return true;
  }
  switch (key) {
    case kKeyUp:
      // Wraps within 1 to 7, so the hint is not heard again: up from 1 goes to 7.
      game.matchTimeIndex = game.matchTimeIndex - 1 < 1 ? kReturnItem : game.matchTimeIndex - 1;
      PlayItem();
      break;
    case kKeyDown:
      game.matchTimeIndex = game.matchTimeIndex + 1 > kReturnItem ? 1 : game.matchTimeIndex + 1;
      PlayItem();
      break;
    case kKeyEnter:
      // Item 1 gives (10 - 1) * 5 = 45 and item 6 gives 20. The return item and Escape leave the
      // earlier length in force.
      if (game.matchTimeIndex >= 1 && game.matchTimeIndex < kReturnItem)
        game.matchMinutes = (10 - game.matchTimeIndex) * 5;
      Leave();
      break;
    default: break;
  }
  return true;
}
