#include "game/audio/sound_image.h"

#include "game/audio/vgz_format.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool SoundImageParse(const uint8_t* image, std::size_t size, SoundImage& out) {
  if (size <= vgz::kHeaderBytes) return false;
  const uint8_t* fmt = image + 20;
  out.format =
      platform::WaveFormat{Le16(fmt), Le16(fmt + 2), Le32(fmt + 4), Le32(fmt + 8), Le16(fmt + 12), Le16(fmt + 14)};
  // A header that promises more samples than were read is cut to what is there.
  out.bytes = Le32(image + 40);
  const std::size_t available = size - vgz::kHeaderBytes;
  if (out.bytes > available) out.bytes = static_cast<uint32_t>(available);
  out.samples = image + vgz::kHeaderBytes;
  return true;
}
