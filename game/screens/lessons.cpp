#include "game/screens/screens.h"

#include <span>

#include "game/screens/lesson_sound_table.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"

namespace {

constexpr int32_t kReturnItem = 3;

int32_t LastExplanation(int lesson) {
  return static_cast<int32_t>(LessonExplanations(lesson).size()) - 1;
}

std::span<SoundHandle> LessonSet(int lesson) {
  return std::span<SoundHandle>(game.lessonSounds, LessonSoundNames(lesson).size());
}

void AnnounceLessonsItem() { MenuAnnounce(game.lessonsMenuSounds, game.lessonsIndex); }

bool StartLesson(int lesson) {
  game.lessonIndex = 0;
  if (!SoundSetLoad(LessonSet(lesson), LessonSoundNames(lesson), game.lessonReleased)) return false;
  SoundPlay(game.lessonSounds[0], 0, 0);
  return true;
}

void BackToLessons() {
  SwitchScreen(SCREEN_LESSONS);
  game.activeLesson = 0;
  AnnounceLessonsItem();
}

void LessonKey(int lesson, uint32_t key) {
  const int32_t last = LastExplanation(lesson);
  std::span<SoundHandle> set = LessonSet(lesson);
  switch (key) {
    case kKeyUp:
      game.lessonIndex = game.lessonIndex - 1 < 0 ? last : game.lessonIndex - 1;
      MenuAnnounce(set, game.lessonIndex);
      break;
    case kKeyDown:
      game.lessonIndex = game.lessonIndex + 1 > last ? 0 : game.lessonIndex + 1;
      MenuAnnounce(set, game.lessonIndex);
      break;
    case kKeyEnter:
      if (game.lessonIndex < last) {
        SoundSetStopAll(set);
        const LessonDemonstration& demo = LessonDemonstrations(lesson)[static_cast<std::size_t>(game.lessonIndex)];
        SoundHandle h = set[static_cast<std::size_t>(last + 1 + game.lessonIndex)];
        if (demo.looped) SoundLoop(h, 0, 0);
        else SoundPlay(h, 0, 0);
        break;
      }
      [[fallthrough]];
    case kKeyEscape:
      SoundSetStopAll(set);
      SoundSetRelease(set, game.lessonReleased);
      BackToLessons();
      break;
    default:
      break;
  }
}

}  // namespace

bool EnterLessons() {
  game.lessonsIndex = 0;
  StopMenuBackground();
  SoundPlay(game.lessonsMenuSounds[0], 0, 0);
  game.activeLesson = 0;
  return true;
}

void LessonsTick() { MenuAutoAdvance(game.lessonsMenuSounds, game.lessonsIndex); }

bool LessonsKey(uint32_t key, int, int) {
  if (game.activeLesson == 1 || game.activeLesson == 2) {
    LessonKey(game.activeLesson, key);
    return true;
  }
  switch (key) {
    case kKeyUp:
      game.lessonsIndex = MenuUp(game.lessonsIndex, kReturnItem);
      AnnounceLessonsItem();
      break;
    case kKeyDown:
      game.lessonsIndex = MenuDown(game.lessonsIndex, kReturnItem);
      AnnounceLessonsItem();
      break;
    case kKeyEnter:
      if (game.lessonsIndex == 1 || game.lessonsIndex == 2) {
        SoundSetStopAll(game.lessonsMenuSounds);
        game.activeLesson = game.lessonsIndex;
        if (!StartLesson(game.activeLesson)) game.activeLesson = 0;
      } else if (game.lessonsIndex == kReturnItem) {
        SoundSetStopAll(game.lessonsMenuSounds);
        ReturnToMainMenu();
      }
      break;
    case kKeyEscape:
      SoundSetStopAll(game.lessonsMenuSounds);
      ReturnToMainMenu();
      break;
    default:
      break;
  }
  return true;
}
