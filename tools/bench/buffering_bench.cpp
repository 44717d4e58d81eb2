// kickvox-buffering-bench [--seconds N] [--voices N]: the output buffering the game's sound
// device runs with (OpenAL Soft's null backend unless ALSOFT_DRIVERS says otherwise), the
// key-to-ear delay it gives, and how often the mixer fell a whole buffer behind while N
// voices (half 2D, half 3D, as in a match) loop for N seconds. OpenAL Soft counts no
// late wake-ups, so the device clock is sampled against the wall clock every millisecond.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/audio.h"

namespace fs = std::filesystem;

namespace {

// 1.5 s of a rough tone, so the mixer has real samples to resample and filter.
std::vector<int16_t> Tone(int channels, int rate, double hz) {
  const int frames = rate * 3 / 2;
  std::vector<int16_t> out(static_cast<std::size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(i * channels + c)] =
          static_cast<int16_t>(6000 * std::sin(2 * M_PI * hz * i / rate) + (std::rand() % 2000) - 1000);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20, voices = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--seconds") seconds = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--voices") voices = std::atoi(argv[i + 1]);
  }
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::string dir = (fs::temp_directory_path() / "kickvox-bench-al-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  platform::AudioPrepareLowLatency(dir + "/");
  if (!platform::AudioOpen({})) {
    std::printf("buffering: no output device could be opened\n");
    fs::remove_all(dir);
    return 1;
  }
  const platform::AudioBuffering b = platform::AudioBufferingInForce();
  const double periodMs = b.frequency ? 1000.0 * b.periodFrames / b.frequency : 0.0;
  std::printf("buffering in force: %d frames x %d periods at %d Hz = %.1f ms, device latency %.1f ms, %s mixer, %s\n",
              b.periodFrames, b.periods, b.frequency, periodMs * b.periods, b.deviceLatencyMs,
              b.realTimeMixer ? "real-time" : "normal-priority", b.hrtf ? ("HRTF " + b.hrtfName).c_str() : "no HRTF");
  // A key's sound is mixed at the mixer's next wake-up (at most one period away) into the
  // period queued behind the others: at most periods x period until it is heard.
  std::printf("key-to-ear configured: at most %.1f ms (goal <= 15 ms)\n", periodMs * b.periods);

  std::vector<platform::AudioBuffer*> live;
  for (int v = 0; v < voices; ++v) {
    const bool spatial = v % 2 == 1;
    const int channels = spatial ? 1 : 2;
    const std::vector<int16_t> pcm = Tone(channels, 22050, 200 + 37 * v);
    const platform::WaveFormat f{1, static_cast<uint16_t>(channels), 22050, static_cast<uint32_t>(22050 * 2 * channels),
                                 static_cast<uint16_t>(2 * channels), 16};
    platform::AudioBuffer* a = platform::AudioCreate("voice", f, reinterpret_cast<const uint8_t*>(pcm.data()),
                                                     static_cast<uint32_t>(pcm.size() * 2), spatial);
    if (!a) continue;
    if (spatial) platform::AudioSetPosition(a, static_cast<float>(v % 7) - 3, 0, 2);
    else platform::AudioSetPan(a, (v * 1000) % 8000 - 4000);
    platform::AudioStart(a, true);
    live.push_back(a);
  }

  // Device clock against the wall clock: the lag is smallest right after a mix; a lag
  // more than a whole buffer above that is a wake-up a sound card would have heard as a dropout.
  ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
  std::vector<double> lag;
  lag.reserve(static_cast<std::size_t>(seconds) * 1000);
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
    ALCint64SOFT clockNs = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &clockNs);
    const double wallMs = std::chrono::duration<double, std::milli>(now - start).count();
    lag.push_back(wallMs - static_cast<double>(clockNs) / 1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double base = lag.empty() ? 0 : *std::min_element(lag.begin(), lag.end());
  const double buffer = periodMs * b.periods;
  int late = 0, latePeriod = 0;
  bool inLate = false, inLatePeriod = false;
  double worst = 0;
  for (double l : lag) {
    const double over = l - base;
    worst = std::max(worst, over);
    if (over > buffer && !inLate) ++late;
    if (over > periodMs * 2 && !inLatePeriod) ++latePeriod;
    inLate = over > buffer;
    inLatePeriod = over > periodMs * 2;
  }
  std::printf("%zu voices for %d s: mixer late by a whole buffer (%.1f ms) %d times, by two periods %d times; "
              "worst lag %.1f ms\n",
              live.size(), seconds, buffer, late, latePeriod, worst);
  for (platform::AudioBuffer* a : live) platform::AudioRelease(a);
  platform::AudioClose();
  fs::remove_all(dir);
  return 0;
}
