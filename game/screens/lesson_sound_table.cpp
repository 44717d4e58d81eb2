/*
 * Holds the sound names of the two lessons and joins each lesson's names into one load order. In a
 * lesson with E explanations, the demonstration of explanation i lands in slot E + i, and the
 * lesson code computes its slots from that layout.
 */
#include "game/screens/lesson_sound_table.h"

#include <array>

namespace {

// The demonstrations name the match's folder as "Level1": the resolver matches it
// to "level1" whatever the case.
const std::array<std::string, kLesson1ExplanationCount> kLesson1Explanations = {
    "learn\\level1\\steps.vgz",         "learn\\level1\\ball.vgz", "learn\\level1\\ball_kick.vgz",
    "learn\\level1\\fall.vgz",          "learn\\level1\\rise.vgz", "learn\\level1\\pass.vgz",
    "game\\return_to_preview_menu.vgz",
};
// Entry i belongs to explanation i, and the size is one less because the return phrase
// demonstrates nothing. The last entry is marked as chimes and names only the first tune.
const std::array<LessonDemonstration, kLesson1ExplanationCount - 1> kLesson1Demonstrations = {{
    {"Level1\\steps.vgz", 1},
    {"Level1\\ball.vgz", 1},
    {"Level1\\hook.vgz", 0},
    {"Level1\\fall.vgz", 0},
    {"Level1\\up.vgz", 0},
    {"Level1\\pass1.vgz", 0, 1},
}};

const std::array<std::string, kLesson2ExplanationCount> kLesson2Explanations = {
    "learn\\level2\\you_scored.vgz",
    "learn\\level2\\you_lost.vgz",
    "learn\\level2\\pause.vgz",
    "game\\return_to_preview_menu.vgz",
};
const std::array<LessonDemonstration, kLesson2ExplanationCount - 1> kLesson2Demonstrations = {{
    {"Level1\\goal1.vgz", 0},
    {"Level1\\goal2.vgz", 0},
    {"game\\pause.vgz", 1},
}};

// These must stay at the very end of lesson 1's set, because the second and third chimes are found
// by counting back from its end.
const std::array<std::string, kLessonChimeCount - 1> kMoreChimes = {"Level1\\pass2.vgz", "Level1\\pass3.vgz"};

// Lesson 1 gives 7 + 6 + 2 = 15 names: explanations in 0 to 6, demonstrations in 7 to 12, chimes
// in 13 and 14. Lesson 2 passes no extra names, so X is 0 and it gets 4 + 3 = 7.
template <std::size_t E, std::size_t D, std::size_t X = 0>
std::array<std::string, E + D + X> LoadOrder(const std::array<std::string, E>& explanations,
                                             const std::array<LessonDemonstration, D>& demos,
                                             const std::array<std::string, X>& more = {}) {
  std::array<std::string, E + D + X> names;
  for (std::size_t i = 0; i < E; ++i) {
    names[i] = explanations[i];
  }
  for (std::size_t i = 0; i < D; ++i) {
    names[E + i] = demos[i].name;
  }
  for (std::size_t i = 0; i < X; ++i) names[E + D + i] = more[i];
  return names;
}

// Must stay below the tables it copies: objects in one source file are initialised in order of
// definition.
const auto kLesson1Names = LoadOrder(kLesson1Explanations, kLesson1Demonstrations, kMoreChimes);
const auto kLesson2Names = LoadOrder(kLesson2Explanations, kLesson2Demonstrations);

}  // namespace

// Any number other than 1 selects lesson 2, here and in the two functions below.
std::span<const std::string> LessonExplanations(int lesson) {
  if (lesson == 1) return kLesson1Explanations;
  return kLesson2Explanations;
}

std::span<const LessonDemonstration> LessonDemonstrations(int lesson) {
  if (lesson == 1) return kLesson1Demonstrations;
  return kLesson2Demonstrations;
}

std::span<const std::string> LessonSoundNames(int lesson) {
  if (lesson == 1) return kLesson1Names;
  return kLesson2Names;
}
