#pragma once
// The fields of GameState owned by the menus and screens (menu indexes, the
// speech queue, lessons, speaker test, match time, the help pages over the match).
#include <cstdint>

#include "game/audio/sound.h"
#include "game/screens/help_sound_table.h"

inline constexpr int kSpeechQueueLength = 40;
inline constexpr int kLessonSoundMax = 15;  // lesson 1: seven explanations, six demonstrations, two more chimes
inline constexpr int kSpeakerTestSlots = 4;
inline constexpr int kMatchTimeSounds = 8;

struct ScreenFields {
  // Main menu: 0 = hint, 1..9 = item; kept while other screens run.
  int32_t mainMenuIndex = 0;
  // Difficulty menu: 0 = hint, 1..6 = item.
  int32_t difficultyIndex = 0;
  // Spoken numbers: slots of numberSounds, -1 ends the queue.
  int32_t speechQueue[kSpeechQueueLength] = {};
  int32_t speechPos = 0;
  // Lessons: the menu's item, the lesson that has the keys (0 = the menu), its explanation.
  int32_t lessonsIndex = 0;
  int32_t activeLesson = 0;
  int32_t lessonIndex = 0;
  int32_t lessonChimeStep = 0;  // the pass-cue demonstration: 0 none, 1..3 the chime playing
  SoundHandle lessonSounds[kLessonSoundMax] = {};
  uint8_t lessonReleased = 0;
  // Speaker test.
  SoundSlot speakerTestSlots[kSpeakerTestSlots] = {};
  // Match time: 0 = hint, 1..7 = item.
  int32_t matchTimeIndex = 0;
  SoundHandle matchTimeSounds[kMatchTimeSounds] = {};
  uint8_t matchTimeReleased = 0;
  // Score submission: prompt, sending, profile missing.
  SoundHandle sendScoreSounds[4] = {};  // kSendScoreSoundCount
  uint8_t sendScoreReleased = 0;
  // Help pages over the match: records loaded while help is open.
  SoundHandle helpSounds[kHelpSoundCount] = {};
  uint8_t helpReleased = 0;  // the released flag of the help records
  int32_t helpIndex = 0;
  int32_t helpCount = 0;
};
