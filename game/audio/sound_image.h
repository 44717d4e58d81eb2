#pragma once
// The layout of a sound file image once its header is unscrambled: the "fmt " record at
// offset 20, the data length at 40 and the samples after the 44-byte header.
#include <cstddef>
#include <cstdint>

#include "platform/audio.h"

struct SoundImage {
  platform::WaveFormat format{};
  const uint8_t* samples = nullptr;
  uint32_t bytes = 0;  // cut to what the image holds
};

// False when the image is no longer than its header.
[[nodiscard]] bool SoundImageParse(const uint8_t* image, std::size_t size, SoundImage& out);
