#include "game/screens/difficulty_menu.h"

#include "game/match/match.h"
#include "game/screens/screens.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"

namespace {
constexpr int32_t kReturnItem = 6;
constexpr int32_t kLastLevel = 5;
}  // namespace

bool EnterDifficultyMenu() {
  game.difficultyIndex = 0;
  SoundPlay(game.difficultySounds[0], 0, 0);
  return true;
}

void DifficultyTick() { MenuAutoAdvance(game.difficultySounds, game.difficultyIndex); }

void AnnounceDifficultyItem() { MenuAnnounce(game.difficultySounds, game.difficultyIndex); }

void StopDifficultySounds() { SoundSetStopAll(game.difficultySounds); }

void DifficultyKey(uint32_t key) {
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
      if (game.difficultyIndex == 0) game.difficultyIndex = 1;
      if (game.difficultyIndex <= kLastLevel) {
        game.difficulty = game.difficultyIndex;
        StopDifficultySounds();
        game.matchPoints = 0;
        game.outcomeCode = 10;
        game.screen = SCREEN_MATCH;
        if (MatchStart()) {
          StopMenuBackground();
          game.tickEnabled = 1;
        } else {
          game.screen = SCREEN_DIFFICULTY;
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
    default:
      break;
  }
}
