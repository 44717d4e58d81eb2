#pragma once
// The speaker test: four phrases, all placed in 3D, played in slot order.
#include <cstdint>
#include <span>
#include <string>

struct SpeakerTestEntry {
  std::string name;
  float x, y, z;  // x right, y up, z in front; listener at the origin
  // Volume with HRTF on: HRTF makes each place louder than plain panning does, and this
  // takes it back, so the four phrases and the game's other speech sound alike either way.
  int32_t hrtfVolume;
};

inline constexpr int kSpeakerTestSoundCount = 4;
// Said after the four while HRTF is on: how a player on loudspeakers turns it off.
inline constexpr const char* kSpeakerTestHrtfHint = "TestSpk\\hrtf_off.vgz";
// Larger than every position's distance, so all four play at full volume.
inline constexpr float kSpeakerTestMinDistance = 10.0f;

[[nodiscard]] std::span<const SpeakerTestEntry> SpeakerTestEntries();
