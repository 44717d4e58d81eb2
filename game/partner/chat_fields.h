#pragma once
// The chat screen's fields of GameState: the partner's lines, the read position and
// the chat sounds.
#include <array>
#include <cstdint>
#include <string>

#include "game/audio/sound.h"
#include "game/partner/chat_sound_table.h"

inline constexpr int kChatLineRoom = 1100;

struct ChatFields {
  std::array<std::string, kChatLineRoom> chatLines;  // the partner's lines, in order of arrival
  int32_t chatLineCount = 0;                         // lines stored (at most kChatLineRoom)
  int32_t chatLineIndex = 0;                         // the line F9 reads
  SoundHandle chatSounds[kChatSoundCount] = {};
  uint8_t chatSoundsReleased = 0;
  uint8_t chatSoundsLoaded = 0;  // entered and not yet left: the set is ours to release
};
