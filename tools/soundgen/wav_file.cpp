/*
 * Packs mono float samples into a 16-bit WAV image in memory, and moves raw floats between memory
 * and the files exchanged with sox. Header fields and samples go through Put16 and Put32, which
 * fix the byte order as little-endian on any host.
 */
#include "tools/soundgen/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "game/audio/vgz_format.h"

namespace soundgen {
namespace {

void Put16(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeWaveImage(const std::vector<float>& samples, bool scramble) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out(vgz::kHeaderBytes + dataBytes);
  std::memcpy(&out[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 data bytes, a 244-byte
  // image and a value of 236.
  Put32(out, 4, static_cast<uint32_t>(out.size() - 8));
  std::memcpy(&out[8], "WAVE", 4);
  std::memcpy(&out[12], "fmt ", 4);
  Put32(out, 16, 16);
  Put16(out, 20, 1);  // PCM
  Put16(out, 22, 1);  // mono: every sound can be placed in 3D
  Put32(out, 24, kSampleRate);
  Put32(out, 28, kSampleRate * 2);
  Put16(out, 32, 2);
  Put16(out, 34, 16);
  std::memcpy(&out[36], "data", 4);
  Put32(out, 40, dataBytes);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float s = std::clamp(samples[i], -1.0f, 1.0f);
    // Clamping first keeps the product within int16_t. Full scale maps to ±32767, and 0.5 becomes
    // 16383.5, rounded to 16384.
    const auto v = static_cast<int16_t>(std::lround(s * 32767.0f));
    Put16(out, vgz::kHeaderBytes + 2 * i, static_cast<uint16_t>(v));
  }
  // Must come last, once the plain header is complete.
  if (scramble) vgz::ScrambleHeader(out.data(), out.size());
  return out;
}

// False only when the file can't be opened. An empty file succeeds with no samples, so callers
// test for that themselves.
bool ReadRawFloats(const std::string& path, std::vector<float>& samples) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Division drops an incomplete trailing float: 10 bytes give 2 samples.
  samples.resize(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return true;
}

bool WriteRawFloats(const std::string& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
  return static_cast<bool>(out);
}

}  // namespace soundgen
