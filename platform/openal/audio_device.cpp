// The OpenAL Soft device: opening (real or loopback), buffering, rendering.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/openal/openal_state.h"

namespace platform {

// Opens the OpenAL Soft output, either on the sound card or as a loopback that mixes only when
// asked, and shares the device and context with the other backend code through this record. The
// loopback switches are read when AudioOpen builds the context attributes, and the buffering
// configuration has to be in the environment before the library reads it, so both come before
// AudioOpen. After that AudioRender pulls loopback output frame by frame, and AudioClose tears the
// context and device down.
AudioState audio;

// Read at opening and again at every render, so it must not change while a device is open.
void AudioUseLoopback(bool loopback) { audio.loopback = loopback; }
bool AudioLoopback() { return audio.loopback; }
// Counts only for the loopback, where it selects the rate and also turns HRTF off.
void AudioUseLowRateLoopback(bool lowRate) { audio.lowRate = lowRate; }
int AudioLoopbackRate() { return audio.lowRate ? kLowRenderRate : kRenderRate; }

namespace {

// True when one of the player's OpenAL configuration files sets the buffering.
bool UserConfigSetsBuffering(const char* playerConf) {
  std::vector<std::string> files = {"/etc/xdg/alsoft.conf", "/etc/openal/alsoft.conf"};
  if (playerConf) files.push_back(playerConf);
  if (const char* home = std::getenv("HOME")) {
    files.push_back(std::string(home) + "/.alsoftrc");
    files.push_back(std::string(home) + "/.config/alsoft.conf");
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) files.push_back(std::string(xdg) + "/alsoft.conf");
  for (const std::string& file : files) {
    // A file that is absent or unreadable yields no lines and so counts as setting nothing.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '#') continue;
      // Only the start of the key is compared, after any indent: "  periods = 4" matches, while
      // "#periods = 4" was skipped above.
      if (line.compare(start, 11, "period_size") == 0 || line.compare(start, 7, "periods") == 0)
        return true;
    }
  }
  return false;
}

}  // namespace

// The directory must end with a slash, since the file name is appended as it is.
void AudioPrepareLowLatency(const std::string& configDir) {
  // Stays at the library's default count on every early return; the short count is recorded only
  // once the file is written and the variable points to it.
  audio.configuredPeriods = 3;
  const char* playerConf = std::getenv("ALSOFT_CONF");
  if (UserConfigSetsBuffering(playerConf)) return;
  // OpenAL Soft's default (3 x 1024 frames) is about 70 ms: too late for a kick on the beat.
  // The player's own ALSOFT_CONF file follows ours, so everything it sets still holds.
  std::string text = "# Written by Kickvox: short output buffering so the ball is heard when it is there.\n"
                     "[general]\nperiod_size = " + std::to_string(kLowLatencyPeriodFrames) +
                     "\nperiods = " + std::to_string(kLowLatencyPeriods) + "\n";
  // The player's file is copied in before setenv below replaces the variable that named it.
  if (playerConf) {
    std::ifstream in(playerConf);
    std::stringstream theirs;
    theirs << in.rdbuf();
    text += "\n# From " + std::string(playerConf) + "\n" + theirs.str();
  }
  const std::string path = configDir + "openal-buffering.conf";
  std::ofstream out(path, std::ios::trunc);
  out << text;
  if (!out) return;
  out.close();
  setenv("ALSOFT_CONF", path.c_str(), 1);
  audio.configuredPeriods = kLowLatencyPeriods;
}

bool AudioOpen(const AudioOptions& options) {
  // An open device is kept as it is, and the new options are ignored.
  if (audio.device) return true;
  const bool hrtf = options.hrtf && !(audio.loopback && audio.lowRate);
  std::vector<ALCint> attrs = {ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE,
                               // Every 2D sound holds two sources for its whole life.
                               ALC_MONO_SOURCES, 1024, ALC_STEREO_SOURCES, 1024,
                               // A full crowd, the ball and the commentary together must not clip.
                               ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE};
  if (audio.loopback) {
    audio.device = alcLoopbackOpenDeviceSOFT(nullptr);
    // A loopback device has no hardware format to fall back on, so channels, sample type and rate
    // must all be given.
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT, ALC_FREQUENCY, AudioLoopbackRate()});
  } else {
    audio.device = alcOpenDevice(nullptr);
  }
  if (!audio.device) return false;
  if (!audio.loopback) {
    // Ask for the short period too (a refresh of frequency / period): some backends only read this.
    attrs.insert(attrs.end(), {ALC_REFRESH, 44100 / kLowLatencyPeriodFrames});
  }
  // The attribute list ends at the first 0 key, so nothing may be appended after this.
  attrs.push_back(0);
  audio.context = alcCreateContext(audio.device, attrs.data());
  if (!audio.context || !alcMakeContextCurrent(audio.context)) {
    if (audio.context) alcDestroyContext(audio.context);
    alcCloseDevice(audio.device);
    // Cleared so that AudioIsOpen stays false and a later AudioOpen can try again.
    audio.device = nullptr;
    audio.context = nullptr;
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  if (!audio.loopback) {
    // One line for the player or a bug report: what the sound card is really running.
    const AudioBuffering b = AudioBufferingInForce();
    // The delay is frames times periods over the rate: 441 x 3 at 44100 Hz prints 30.0 ms. A rate
    // of 0 prints 0.0 instead of dividing.
    std::fprintf(stderr, "kickvox: sound %d Hz, %d frames x %d periods (%.1f ms), %s\n", b.frequency,
                 b.periodFrames, b.periods,
                 b.frequency ? 1000.0 * b.periodFrames * b.periods / b.frequency : 0.0,
                 b.hrtf ? ("HRTF " + b.hrtfName).c_str() : "plain panning");
  }
  return true;
}

void AudioClose() {
  if (!audio.device) return;
  for (AudioBuffer* b : audio.live) {
    DestroyBufferObjects(b);
    delete b;
  }
  audio.live.clear();
  // The context is released, then destroyed, and the device closed last, because a device should
  // not be closed while it still has a context.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(audio.context);
  alcCloseDevice(audio.device);
  audio.device = nullptr;
  audio.context = nullptr;
}

bool AudioIsOpen() { return audio.device != nullptr; }

AudioBuffering AudioBufferingInForce() {
  AudioBuffering b;
  if (!audio.device) return b;
  ALCint count = 0;
  alcGetIntegerv(audio.device, ALC_ATTRIBUTES_SIZE, 1, &count);
  // One extra zero keeps the list terminated, even when the library reports no attributes.
  std::vector<ALCint> attrs(static_cast<std::size_t>(count > 0 ? count : 0) + 1, 0);
  if (count > 0) alcGetIntegerv(audio.device, ALC_ALL_ATTRIBUTES, count, attrs.data());
  int refresh = 0;
  // The list is key and value pairs, so the walk goes two at a time and stops at a 0 key.
  for (std::size_t i = 0; i + 1 < attrs.size() && attrs[i] != 0; i += 2) {
    if (attrs[i] == ALC_FREQUENCY) b.frequency = attrs[i + 1];
    if (attrs[i] == ALC_REFRESH) refresh = attrs[i + 1];
  }
  // The library reports a refresh rate, not a period: 44100 Hz at 100 refreshes gives 441 frames.
  if (refresh > 0) b.periodFrames = b.frequency / refresh;
  // The period count is not read back from the device; it is the one recorded by
  // AudioPrepareLowLatency, or 1 for the loopback.
  b.periods = audio.loopback ? 1 : audio.configuredPeriods;
  ALCint hrtf = 0;
  alcGetIntegerv(audio.device, ALC_HRTF_SOFT, 1, &hrtf);
  b.hrtf = hrtf == ALC_TRUE;
  if (b.hrtf) {
    const ALCchar* name = alcGetString(audio.device, ALC_HRTF_SPECIFIER_SOFT);
    b.hrtfName = name ? name : "";
  }
  return b;
}

// The output is interleaved stereo, so out must have room for twice as many samples as frames.
void AudioRender(int16_t* out, int frames) {
  if (frames <= 0) return;
  const std::size_t samples = static_cast<std::size_t>(frames) * 2;
  if (audio.device && audio.loopback) {
    alcRenderSamplesSOFT(audio.device, out, frames);
  } else {
    // A sound card is fed by the library itself, so the caller gets silence here.
    std::fill(out, out + samples, int16_t{0});
  }
  if (audio.waveDevice) {
    // The scratch only grows, so steady block sizes allocate once.
    if (audio.mixScratch.size() < samples) audio.mixScratch.resize(samples);
    alcRenderSamplesSOFT(audio.waveDevice, audio.mixScratch.data(), frames);
    for (std::size_t i = 0; i < samples; ++i) {
      // Summed as int and then clamped, so 30000 + 10000 becomes 32767 instead of wrapping to a
      // negative sample.
      int sum = out[i] + audio.mixScratch[i];
      out[i] = static_cast<int16_t>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
    }
  }
  // Comes after rendering, since a loopback source reaches its end only as its frames are mixed.
  ReportFinishedSounds();
}

}  // namespace platform
