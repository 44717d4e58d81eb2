#pragma once
// The two lessons: explanations (the last one is the return phrase) and, for every
// explanation but the last, the match sound it demonstrates.
#include <span>
#include <string>

struct LessonDemonstration {
  std::string name;
  int looped = 0;  // SoundLoop until the next key; otherwise SoundPlay once
  int chimes = 0;  // the pass cue: its three chimes in turn, centre, right, left
};

// The pass cue as the match plays it: the chime's three tunes (the first is the
// demonstration, the other two follow it in the lesson's set) at the cue's volume.
inline constexpr int kLessonChimeCount = 3;
inline constexpr int kLessonChimePans[kLessonChimeCount] = {0, 5000, -5000};
inline constexpr int kLessonChimeVolume = -300;

inline constexpr int kLesson1ExplanationCount = 7;
inline constexpr int kLesson2ExplanationCount = 4;

// lesson is 1 or 2.
[[nodiscard]] std::span<const std::string> LessonExplanations(int lesson);
[[nodiscard]] std::span<const LessonDemonstration> LessonDemonstrations(int lesson);
// Load order of a lesson's set: every explanation, then every demonstration, then (lesson 1)
// the pass cue's second and third chimes.
[[nodiscard]] std::span<const std::string> LessonSoundNames(int lesson);
