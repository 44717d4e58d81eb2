#pragma once
// The fields of GameState owned by the menus and screens (menu indexes, the
// speech queue, lessons, help pages, speaker test, match time).
#include <cstdint>

#include "game/audio/sound.h"

inline constexpr int kSpeechQueueLength = 40;

struct ScreenFields {
  // Main menu.
  int32_t mainMenuIndex = 0;
  // Difficulty menu.
  int32_t difficultyIndex = 0;
  // Spoken numbers: slots of numberSounds, -1 ends the queue.
  int32_t speechQueue[kSpeechQueueLength] = {};
  int32_t speechPos = 0;
};
