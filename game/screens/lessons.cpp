/*
 * Runs the lessons menu and, on the same screen, the lesson opened from it. game.activeLesson
 * decides which of them gets the keys and ticks: 0 is the menu, 1 or 2 a lesson. Opening a lesson
 * loads its set into game.lessonSounds, and leaving it releases the set. Enter on an explanation
 * plays the sound it describes; for the pass cue the tick plays three chimes in turn, tracked by
 * game.lessonChimeStep.
 */
#include "game/screens/screens.h"

#include <span>

#include "game/screens/lesson_sound_table.h"
#include "game/screens/voice_menu.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"

namespace {

constexpr int32_t kReturnItem = 3;

// Index of the return phrase, 6 in lesson 1 and 3 in lesson 2; the demonstrations start in the
// slot after it.
int32_t LastExplanation(int lesson) { return static_cast<int32_t>(LessonExplanations(lesson).size()) - 1; }

// Cut to the number of names the lesson loads, because Chime counts back from the end of this
// span.
std::span<SoundHandle> LessonSet(int lesson) {
  return std::span<SoundHandle>(game.lessonSounds, LessonSoundNames(lesson).size());
}

// The chimes of the pass-cue demonstration: the first plays at once, the tick plays the
// next one when it has ended.
SoundHandle Chime(int lesson, int step) {
  std::span<SoundHandle> set = LessonSet(lesson);
  const auto last = static_cast<std::size_t>(LastExplanation(lesson));
  // The first chime is the demonstration marked with chimes. In lesson 1 that is i = 5, so slot 6
  // + 1 + 5 = 12; lesson 2 has none.
  if (step == 1) {
    for (std::size_t i = 0; i < LessonDemonstrations(lesson).size(); ++i)
      if (LessonDemonstrations(lesson)[i].chimes) return set[last + 1 + i];
    return nullptr;
  }
  // In lesson 1's set of 15, step 2 gives 15 - 2 = 13 and step 3 gives 15 - 1 = 14.
  return set[set.size() - static_cast<std::size_t>(kLessonChimeCount - step + 1)];
}

// step must be 1 to 3, as it also picks the pan at step - 1.
void PlayChime(int lesson, int step) {
  game.lessonChimeStep = step;
  game.tickEnabled = 1;  // the menu's auto-advance may have switched the tick off
  SoundPlay(Chime(lesson, step), kLessonChimePans[step - 1], kLessonChimeVolume);
}

void AnnounceLessonsItem() { MenuAnnounce(game.lessonsMenuSounds, game.lessonsIndex); }

bool StartLesson(int lesson) {
  game.lessonIndex = 0;
  if (!SoundSetLoad(LessonSet(lesson), LessonSoundNames(lesson), game.lessonReleased)) return false;
  SoundPlay(game.lessonSounds[0], 0, 0);
  return true;
}

// lessonsIndex is left alone, so the menu announces the lesson just closed.
void BackToLessons() {
  SwitchScreen(SCREEN_LESSONS);
  game.activeLesson = 0;
  AnnounceLessonsItem();
}

void LessonKey(int lesson, uint32_t key) {
  const int32_t last = LastExplanation(lesson);
  std::span<SoundHandle> set = LessonSet(lesson);
  game.lessonChimeStep = 0;  // any key ends the chimes (the keys below stop every sound)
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
        const int slot = last + 1 + game.lessonIndex;  // the demonstrations follow the spoken lessons
        SoundHandle h = set[static_cast<std::size_t>(slot)];
        if (demo.chimes) PlayChime(lesson, 1);
        else if (demo.looped) SoundLoop(h, 0, 0);
        else SoundPlay(h, 0, 0);
        break;
      }
      [[fallthrough]];
    case kKeyEscape:
      SoundSetStopAll(set);
      // Released before the menu returns, since the next lesson loads into the same handles.
      SoundSetRelease(set, game.lessonReleased);
      BackToLessons();
      break;
    default: break;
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

void LessonsTick() {
  if (game.activeLesson == 0) {
    MenuAutoAdvance(game.lessonsMenuSounds, game.lessonsIndex);
    return;
  }
  const int step = game.lessonChimeStep;
  // Step 0 means no chimes are running and is tested first, because Chime would return an
  // unrelated sound for it.
  if (step == 0 || SoundIsPlaying(Chime(game.activeLesson, step))) return;
  if (step < kLessonChimeCount) PlayChime(game.activeLesson, step + 1);
  else game.lessonChimeStep = 0;
}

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
        // After a failed load activeLesson goes back to 0, so the next key reaches the menu and
        // not a lesson without sounds.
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
    default: break;
  }
  return true;
}
