// kickvox-match-bench --dir GAMEDIR [--seed N] [--no-render-runs N] [--no-render-only]: a whole
// match against the computer (no keys after the level is chosen) in the headless driver, timed
// from the kick-off screen to full time only: game seconds per wall-clock second with full-rate
// rendering, with the low-rate loopback and without rendering. A match without rendering lasts
// about a tenth of a second, so it runs several times (5 unless told) and the median is given
// with the range; --no-render-only stops there. Beside the full-rate figure,
// OpenAL Soft's own ceiling measured in the same run: a loopback device with the
// match's average 2D and 3D voices (HRTF and limiter as the game configures them),
// rendered for the same game time, and the ratio of the two.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/clock.h"
#include "tools/sim/driver.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A private game directory: links to the sound folders and a profile of its own.
std::string MakeGameDir(const std::string& source) {
  std::string dir = (fs::temp_directory_path() / "kickvox-match-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return {};
  for (const auto& entry : fs::directory_iterator(source))
    if (entry.is_directory())
      fs::create_directory_symlink(fs::absolute(entry.path()), fs::path(dir) / entry.path().filename());
  std::ofstream(dir + "/config.dat") << "Bench\nMark\nnone\nbench";
  return dir + "/";
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct MatchRun {
  double gameSeconds = 0;  // kick-off screen to full time
  double wallSeconds = 0;
  double flatVoices = 0;     // average 2D sounds playing, sampled once a second
  double spatialVoices = 0;  // average 3D sounds playing
};

enum class Render { Full, LowRate, None };

MatchRun RunMatch(const std::string& dir, uint32_t seed, Render render) {
  SimOptions options;
  options.dir = dir;
  options.seed = seed;
  options.lowRateAudio = render == Render::LowRate;
  options.noRender = render == Render::None;
  bool inMatch = false, ended = false;
  Sim sim(options, [&](const std::string& line) {
    if (line.find("\"ev\":\"screen\",\"screen\":100}") != std::string::npos) inMatch = true;
    if (line.find("\"ev\":\"screen\",\"screen\":10}") != std::string::npos) ended = true;
  });
  // Skip the intro, start game, Enter on the hint chooses easy; then the match runs alone.
  for (const char* line : {"key Ctrl", "tick 5", "key Enter", "tick 5", "key Enter"}) {
    ScriptCommand c;
    std::string error;
    if (ParseScriptLine(line, c, error)) sim.Run(c);
  }
  MatchRun run;
  if (!inMatch) return run;
  const int64_t startMs = platform::ClockNowMs();
  long long ticks = 0, samples = 0, flat = 0, spatial = 0;
  const auto start = Clock::now();
  while (!ended && !sim.Ended() && platform::ClockNowMs() - startMs < 4LL * 3600 * 1000) {
    sim.Tick();
    // Counting asks every sound its state: once a second keeps it out of the timing.
    if (++ticks % 20 != 0) continue;
    const platform::AudioVoices v = platform::AudioPlayingVoices();
    flat += v.flat;
    spatial += v.spatial;
    ++samples;
  }
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.gameSeconds = static_cast<double>(platform::ClockNowMs() - startMs) / 1000.0;
  run.flatVoices = samples ? static_cast<double>(flat) / static_cast<double>(samples) : 0;
  run.spatialVoices = samples ? static_cast<double>(spatial) / static_cast<double>(samples) : 0;
  return run;
}

// OpenAL Soft alone: the same context attributes as the game's device, the given
// voices looping (a 2D voice as two direct-channel stereo sources, a 3D one as one mono
// source around the listener), rendered in the driver's chunks for gameSeconds.
double LibraryCeiling(int flat, int spatial, double gameSeconds, bool pairs = true) {
  const ALCint attrs[] = {ALC_HRTF_SOFT,
                          ALC_TRUE,
                          ALC_MONO_SOURCES,
                          1024,
                          ALC_STEREO_SOURCES,
                          1024,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_TRUE,
                          ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_SHORT_SOFT,
                          ALC_FREQUENCY,
                          44100,
                          0};
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return 0;
  ALCcontext* previous = alcGetCurrentContext();
  ALCcontext* context = alcCreateContext(device, attrs);
  alcMakeContextCurrent(context);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  const int rate = 22050, frames = rate * 2;
  const auto count = static_cast<std::size_t>(frames);
  std::vector<int16_t> mono(count), left(count * 2, 0), right(count * 2, 0);
  for (std::size_t i = 0; i < count; ++i) {
    mono[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 300 * static_cast<double>(i) / rate));
    left[i * 2] = right[i * 2 + 1] = mono[i];
  }
  std::vector<ALuint> buffers(3), sources;
  alGenBuffers(3, buffers.data());
  alBufferData(buffers[0], AL_FORMAT_MONO16, mono.data(), frames * 2, rate);
  alBufferData(buffers[1], AL_FORMAT_STEREO16, left.data(), frames * 4, rate);
  alBufferData(buffers[2], AL_FORMAT_STEREO16, right.data(), frames * 4, rate);
  auto add = [&](ALuint buffer, bool direct, float x) {
    ALuint s = 0;
    alGenSources(1, &s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s, AL_LOOPING, AL_TRUE);
    if (direct) {
      alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    } else {
      alSource3f(s, AL_POSITION, x, 0, -2);
    }
    alSourcePlay(s);
    sources.push_back(s);
  };
  for (int i = 0; i < flat; ++i) {
    add(buffers[1], true, 0);
    if (pairs) add(buffers[2], true, 0);
  }
  for (int i = 0; i < spatial; ++i) add(buffers[0], false, static_cast<float>(i % 5) - 2);
  std::vector<int16_t> chunk(std::size_t{4410} * 2);
  const long long total = static_cast<long long>(gameSeconds * 44100);
  const auto start = Clock::now();
  for (long long done = 0; done < total; done += 4410) alcRenderSamplesSOFT(device, chunk.data(), 4410);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
  alDeleteBuffers(3, buffers.data());
  alcMakeContextCurrent(previous);
  alcDestroyContext(context);
  alcCloseDevice(device);
  return wall > 0 ? gameSeconds / wall : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  uint32_t seed = 1;
  int noRenderRuns = 5;
  bool noRenderOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) source = argv[++i];
    else if (arg == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (arg == "--no-render-runs" && i + 1 < argc) noRenderRuns = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--no-render-only") noRenderOnly = true;
  }
  if (source.empty()) {
    std::fprintf(stderr, "usage: kickvox-match-bench --dir GAMEDIR [--seed N]\n");
    return 2;
  }
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::string dir = MakeGameDir(source);
  if (dir.empty()) return 1;
  std::vector<double> speeds;
  double noRenderGame = 0;
  for (int i = 0; i < noRenderRuns; ++i) {
    const MatchRun none = RunMatch(dir, seed, Render::None);
    if (none.wallSeconds <= 0) break;
    speeds.push_back(none.gameSeconds / none.wallSeconds);
    noRenderGame = none.gameSeconds;
  }
  std::sort(speeds.begin(), speeds.end());
  if (!speeds.empty())
    std::printf(
        "match, no rendering:               %7.0f game s per wall s (median of %zu, %.0f-%.0f; %.0f game s of match)\n",
        speeds[speeds.size() / 2], speeds.size(), speeds.front(), speeds.back(), noRenderGame);
  if (noRenderOnly) {
    fs::remove_all(dir);
    return 0;
  }
  const MatchRun low = RunMatch(dir, seed, Render::LowRate);
  std::printf("match, low-rate loopback (8 kHz):  %7.0f game s per wall s (%.0f game s of match in %.1f s)\n",
              low.gameSeconds / low.wallSeconds, low.gameSeconds, low.wallSeconds);
  std::printf("peak memory after the low-rate match: %ld kB\n", PeakKb());
  const MatchRun full = RunMatch(dir, seed, Render::Full);
  const double driver = full.gameSeconds / full.wallSeconds;
  std::printf("match, rendering at 44.1 kHz HRTF: %7.0f game s per wall s (%.0f game s of match in %.1f s)\n", driver,
              full.gameSeconds, full.wallSeconds);
  std::printf("average voices playing: %.2f 2D, %.2f 3D\n", full.flatVoices, full.spatialVoices);
  const int flat = static_cast<int>(std::lround(full.flatVoices));
  const int spatial = static_cast<int>(std::lround(full.spatialVoices));
  const double ceiling = LibraryCeiling(flat, spatial, full.gameSeconds);
  std::printf("OpenAL Soft alone, %d 2D + %d 3D voices, HRTF, limiter: %7.0f game s per wall s; driver/ceiling %.2f\n",
              flat, spatial, ceiling, ceiling > 0 ? driver / ceiling : 0.0);
  // What the pair of half-silent sources of each 2D sound costs against one source.
  const double single = LibraryCeiling(flat, spatial, full.gameSeconds, false);
  std::printf("the same with one source per 2D voice: %7.0f game s per wall s (pairs cost %.0f%% more time)\n", single,
              ceiling > 0 ? 100.0 * (single / ceiling - 1.0) : 0.0);
  std::printf("peak memory after all matches:        %ld kB\n", PeakKb());
  fs::remove_all(dir);
  return 0;
}
