/*
 * Runs the voice menu that picks a level and starts a match at it. game.difficultyIndex is 0
 * during the opening phrase, 1 to 5 on a level and 6 on the return item, and a level's index is
 * passed on unchanged as the difficulty.
 */
#include "game/screens/screens.h"

#include "game/match/match.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"

namespace {
constexpr int32_t kReturnItem = 6;
constexpr int32_t kLastLevel = 5;

void AnnounceDifficultyItem() { MenuAnnounce(game.difficultySounds, game.difficultyIndex); }

void StopDifficultySounds() { SoundSetStopAll(game.difficultySounds); }

}  // namespace

bool StartMatchAtLevel(int32_t level) {
  // Remembered before EnterScreen is tried, so that a match that cannot open leads back to the
  // screen it was started from.
  const uint32_t from = game.screen;
  game.difficulty = level;
  game.matchPoints = 0;
  game.outcomeCode = kOutcomeGameOver;
  if (!EnterScreen(SCREEN_MATCH)) {
    SwitchScreen(from);
    return false;
  }
  game.tickEnabled = 1;
  return true;
}

bool EnterDifficultyMenu() {
  game.difficultyIndex = 0;
  SoundPlay(game.difficultySounds[0], 0, 0);
  return true;
}

void DifficultyTick() { MenuAutoAdvance(game.difficultySounds, game.difficultyIndex); }

bool DifficultyKey(uint32_t key, int, int) {
  switch (key) {
    case kKeyUp:
      game.difficultyIndex = MenuUp(game.difficultyIndex, kReturnItem);
      AnnounceDifficultyItem();
      break;
    case kKeyDown:
      game.difficultyIndex = MenuDown(game.difficultyIndex, kReturnItem);
      AnnounceDifficultyItem();
      break;
    case kKeyEnter:
      // Enter during the opening phrase counts as choosing the first level.
      if (game.difficultyIndex == 0) game.difficultyIndex = 1;
      if (game.difficultyIndex <= kLastLevel) {
        StopDifficultySounds();
        if (StartMatchAtLevel(game.difficultyIndex)) {
          // The menu background is stopped only once the match is running; after a failure it
          // plays on and the level is announced again.
          StopMenuBackground();
        } else {
          AnnounceDifficultyItem();
        }
      } else {
        StopDifficultySounds();
        ReturnToMainMenu();
      }
      break;
    case kKeyEscape:
      StopDifficultySounds();
      ReturnToMainMenu();
      break;
    default: break;
  }
  return true;
}
