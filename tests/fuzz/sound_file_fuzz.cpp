// libFuzzer target: arbitrary bytes as a ".vgz" sound file. The loader's reading of the
// header and the device's format rule must never reach past the image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/audio/sound_image.h"
#include "game/audio/vgz_format.h"
#include "platform/wave_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // An exact-size copy, so that AddressSanitizer sees any read beyond the file.
  std::vector<uint8_t> image(data, data + size);
  vgz::ScrambleHeader(image.data(), image.size());
  SoundImage s;
  if (!SoundImageParse(image.data(), image.size(), s)) return 0;
  if (s.samples + s.bytes > image.data() + image.size()) __builtin_trap();
  for (bool spatial : {false, true}) {
    if (!platform::WaveFormatPlayable(s.format, spatial)) continue;
    const std::size_t frame = platform::WaveFrameBytes(s.format);
    if (frame == 0) __builtin_trap();
    // Every sample the device would copy.
    unsigned sum = 0;
    for (std::size_t i = 0; i < (s.bytes / frame) * frame; ++i) sum += s.samples[i];
    asm volatile("" : : "r"(sum));  // the reads stay
  }
  return 0;
}
