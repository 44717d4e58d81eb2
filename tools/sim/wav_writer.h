#pragma once
// A 44100 Hz 16-bit stereo WAV file written as the audio is rendered.
#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();
  [[nodiscard]] bool Open(const std::string& path);
  void Write(const int16_t* stereo, int frames);
  [[nodiscard]] bool IsOpen() const { return file_ != nullptr; }
  void Close();  // writes the lengths into the header

 private:
  std::FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
};
