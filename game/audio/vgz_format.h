#pragma once
// The ".vgz" sound file: a canonical 44-byte-header PCM WAV file whose leading
// run of bytes is stored reversed. One definition for the loader and the sound generator.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vgz {

inline constexpr std::size_t kHeaderBytes = 44;
// Covers the whole header; the same length on both sides or every sound is garbage.
inline constexpr std::size_t kScrambleRunLength = 64;

// Reverses the leading run (or the whole image when it is shorter). Its own inverse.
inline void ScrambleHeader(uint8_t* image, std::size_t size) {
  std::reverse(image, image + std::min(size, kScrambleRunLength));
}

}  // namespace vgz
