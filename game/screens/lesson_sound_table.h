#pragma once
// The two lessons: explanations (the last one is the return phrase) and, for every
// explanation but the last, the match sound it demonstrates.
#include <span>
#include <string>

struct LessonDemonstration {
  std::string name;
  int looped = 0;  // SoundLoop until the next key; otherwise SoundPlay once
};

inline constexpr int kLesson1ExplanationCount = 7;
inline constexpr int kLesson2ExplanationCount = 4;

// lesson is 1 or 2.
[[nodiscard]] std::span<const std::string> LessonExplanations(int lesson);
[[nodiscard]] std::span<const LessonDemonstration> LessonDemonstrations(int lesson);
// Load order of a lesson's set: every explanation, then every demonstration.
[[nodiscard]] std::span<const std::string> LessonSoundNames(int lesson);
