#pragma once
// Each sound's place in the mix, from the manifest's kinds: speech stands above the game
// (the device lowers the rest while a phrase plays), cues keep their level, the rest gives way.
#include <string_view>

#include "platform/audio.h"

// The role of a game name ("level1\1.vgz", any case); kDucked for every name the manifest
// lists as neither speech nor cue.
[[nodiscard]] platform::AudioMix MixRoleOf(std::string_view name);

// Which of the player's own levels a sound follows: speech by its kind, the crowd (beds,
// shouts, cheers, groans, applause) and the menu music by name, every other sound is the game's.
enum class SoundLevel { kSpeech, kGame, kCrowd, kMusic };
[[nodiscard]] SoundLevel SoundLevelOf(std::string_view name);
