#pragma once
// The game's sound file image: canonical 44-byte-header PCM WAV, 16-bit mono.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 22050;

// Float samples (-1..1, clipped) to the file image; scrambled for ".vgz" use.
[[nodiscard]] std::vector<uint8_t> MakeWaveImage(const std::vector<float>& samples, bool scramble);

// Reads a file of raw 32-bit float mono samples (what the tools are asked to write).
[[nodiscard]] bool ReadRawFloats(const std::string& path, std::vector<float>& samples);
[[nodiscard]] bool WriteRawFloats(const std::string& path, const std::vector<float>& samples);

}  // namespace soundgen
