// kickvox-buffering-bench [--seconds N] [--voices N | --flat N --spatial N] [--cpu-seconds N]:
// the output buffering the game's sound device runs with (OpenAL Soft's null backend unless
// ALSOFT_DRIVERS says otherwise), the key-to-ear delay it gives, the share of a core the
// library takes alone with those voices looping (half 2D, half 3D by default, as in a
// match), and how often the mixer fell a whole buffer behind while they loop for N seconds
// (platform/audio_watch.h).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <ctime>

#include "platform/audio.h"
#include "platform/audio_watch.h"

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

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20, flat = 10, spatial = 10, cpuSeconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const int n = std::atoi(argv[i + 1]);
    if (arg == "--seconds") seconds = n;
    if (arg == "--voices") flat = n - n / 2, spatial = n / 2;
    if (arg == "--flat") flat = n;
    if (arg == "--spatial") spatial = n;
    if (arg == "--cpu-seconds") cpuSeconds = n;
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
  std::printf(
      "buffering in force (%s): %d frames x %d periods at %d Hz = %.1f ms, device latency %.1f ms, %s mixer, %s, "
      "limiter %s\n",
      b.library.c_str(), b.periodFrames, b.periods, b.frequency, periodMs * b.periods, b.deviceLatencyMs,
      b.realTimeMixer ? "real-time" : "normal-priority", b.hrtf ? ("HRTF " + b.hrtfName).c_str() : "no HRTF",
      b.limiter ? "on" : "off");
  // A key's sound is mixed at the mixer's next wake-up (at most one period away) into the
  // period queued behind the others: at most periods x period until it is heard.
  std::printf("key-to-ear configured: at most %.1f ms (goal <= 15 ms)\n", periodMs * b.periods);

  std::vector<platform::AudioBuffer*> live;
  for (int v = 0; v < flat + spatial; ++v) {
    const bool placed = v >= flat;
    const int channels = placed ? 1 : 2;
    const std::vector<int16_t> pcm = Tone(channels, 22050, 200 + 37 * v);
    const platform::WaveFormat f{1,
                                 static_cast<uint16_t>(channels),
                                 22050,
                                 static_cast<uint32_t>(22050 * 2 * channels),
                                 static_cast<uint16_t>(2 * channels),
                                 16};
    platform::AudioBuffer* a = platform::AudioCreate("voice", f, reinterpret_cast<const uint8_t*>(pcm.data()),
                                                     static_cast<uint32_t>(pcm.size() * 2), placed);
    if (!a) continue;
    if (placed) platform::AudioSetPosition(a, static_cast<float>(v % 7) - 3, 0, 2);
    else platform::AudioSetPan(a, (v * 1000) % 8000 - 4000);
    platform::AudioStart(a, true);
    live.push_back(a);
  }

  // The library alone: this thread only sleeps, so the process's time is the mixer's.
  const double cpuBefore = ProcessCpuSeconds();
  const auto cpuStart = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(cpuSeconds));
  const double cpuWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - cpuStart).count();
  std::printf("OpenAL Soft alone, %d 2D + %d 3D voices looping: %.2f%% of one core over %.0f s\n", flat, spatial,
              cpuWall > 0 ? 100.0 * (ProcessCpuSeconds() - cpuBefore) / cpuWall : 0.0, cpuWall);

  platform::AudioWatchLatenessStart();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const platform::MixerLateness r = platform::AudioWatchLatenessStop();
  if (seconds > 0)
    std::printf(
        "%zu voices for %.0f s: mixer late by a whole buffer (%.1f ms) %d times, by two periods %d times; "
        "worst lag %.1f ms\n",
        live.size(), r.seconds, periodMs * b.periods, r.lateByBuffer, r.lateByTwoPeriods, r.worstMs);
  for (platform::AudioBuffer* a : live) platform::AudioRelease(a);
  platform::AudioClose();
  fs::remove_all(dir);
  return 0;
}
