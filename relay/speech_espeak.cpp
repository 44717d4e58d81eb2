// espeak-ng, when no speech-dispatcher can be reached. With a WAV path it renders
// synchronously into that file (rewritten after every text) instead of playing.
#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "relay/speech_engine.h"

namespace {

// Shared by the whole file because espeak-ng's callback is a plain function that gets no object;
// it grows until EspeakCreate clears it.
std::vector<int16_t> rendered;  // the samples of every text spoken so far

// espeak-ng passes a null pointer to mark the end of a synthesis, hence the test; returning 0 lets
// it go on.
int Collect(short* samples, int count, espeak_EVENT*) {
  if (samples && count > 0) rendered.insert(rendered.end(), samples, samples + count);
  return 0;
}

// Writes the low byte first on any machine, as WAV requires: 36 goes out as 24 00 00 00 in hex.
void Put32(std::FILE* f, uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void Put16(std::FILE* f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

// Mono 16-bit PCM.
bool WriteWav(const std::string& path, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto bytes = static_cast<uint32_t>(rendered.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size counts what follows it, 36 header bytes plus the samples: 1000 samples give
  // 2036.
  Put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 1);
  Put32(f, static_cast<uint32_t>(rate));
  // Bytes per second: the rate times 2 bytes a sample, so 44100 at 22050 Hz.
  Put32(f, static_cast<uint32_t>(rate) * 2);
  Put16(f, 2);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (int16_t s : rendered) Put16(f, static_cast<uint16_t>(s));
  return std::fclose(f) == 0;
}

class Espeak final : public SpeechEngine {
 public:
  Espeak(std::string wavPath, int rate) : wavPath_(std::move(wavPath)), rate_(rate) {}
  ~Espeak() override { espeak_Terminate(); }
  Espeak(const Espeak&) = delete;
  Espeak& operator=(const Espeak&) = delete;

  void Speak(const std::string& text) override {
    espeak_Cancel();
    // The size includes the terminating zero. In synchronous mode the call returns after Collect
    // has the samples, so the file written next includes this text.
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    if (!wavPath_.empty()) WriteWav(wavPath_, rate_);
  }

 private:
  std::string wavPath_;
  int rate_;
};

}  // namespace

std::unique_ptr<SpeechEngine> EspeakCreate(const char* wavPath) {
  const bool toFile = wavPath != nullptr;
  int rate = espeak_Initialize(toFile ? AUDIO_OUTPUT_SYNCHRONOUS : AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0);
  if (rate <= 0) return nullptr;
  if (toFile) {
    espeak_SetSynthCallback(Collect);
    rendered.clear();
    // Writing a file with no samples at once makes an unusable path fail here, as a null engine,
    // and not at the first Speak.
    if (!WriteWav(wavPath, rate)) {
      espeak_Terminate();
      return nullptr;
    }
  }
  return std::make_unique<Espeak>(toFile ? wavPath : "", rate);
}
