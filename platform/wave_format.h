#pragma once
// Which PCM formats the sound device takes: one rule for the loader, the device and
// the fuzz target.
#include <cstddef>

#include "platform/audio.h"

namespace platform {

inline constexpr uint32_t kMinSampleRate = 8000;  // what sound cards play
inline constexpr uint32_t kMaxSampleRate = 192000;

// PCM, mono or stereo, 8 or 16 bits, 8 to 192 kHz; a 3D sound must be mono.
[[nodiscard]] constexpr bool WaveFormatPlayable(const WaveFormat& f, bool spatial) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.samplesPerSec >= kMinSampleRate && f.samplesPerSec <= kMaxSampleRate && !(spatial && f.channels != 1);
}

[[nodiscard]] constexpr std::size_t WaveFrameBytes(const WaveFormat& f) {
  return static_cast<std::size_t>(f.channels) * (f.bitsPerSample / 8);
}

}  // namespace platform
