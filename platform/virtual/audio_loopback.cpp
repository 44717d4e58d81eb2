// The driver's sound: OpenAL Soft's loopback device, rendered on demand as virtual
// time passes, so every run is the same audio sample for sample.
#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/openal/openal_state.h"
#include "platform/virtual/virtual_internal.h"
#include "platform/virtual/virtual_time.h"

namespace platform {
namespace {

bool lowRate = false;             // kLowRenderRate without HRTF
bool noRender = false;            // nothing mixed: play states modelled at kRenderRate
ALCdevice* waveDevice = nullptr;  // a plain wave being played, mixed into the render
std::vector<int16_t> mixScratch;

std::vector<ALCint> LoopbackAttributes() {
  return {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
          ALC_SHORT_SOFT,           ALC_FREQUENCY,   AudioLoopbackRate()};
}

}  // namespace

void VirtualResetAudio() {
  lowRate = false;
  noRender = false;
}

void AudioUseLowRateLoopback(bool low) { lowRate = low; }
void AudioUseNoRender(bool none) { noRender = none; }
bool AudioRendering() { return !noRender; }
int AudioLoopbackRate() { return lowRate && !noRender ? kLowRenderRate : kRenderRate; }

// The loopback has no output buffering to shorten.
void AudioPrepareLowLatency(const std::string&) {}

bool AudioOpen(const AudioOptions& options) {
  if (audio.device) return true;
  // Nobody hears the low-rate or unrendered output: no HRTF, no limiter.
  const bool heard = !lowRate && !noRender;
  std::vector<ALCint> attrs = BaseContextAttributes(options.hrtf && heard, options.limiter && heard);
  for (ALCint a : LoopbackAttributes()) attrs.push_back(a);
  attrs.push_back(0);
  if (!MakeGameContext(alcLoopbackOpenDeviceSOFT(nullptr), attrs)) return false;
  audio.modelled = noRender;
  audio.flatAsMono = !heard;
  return true;
}

AudioBuffering AudioBufferingInForce() { return ReadBuffering(1); }

// Ends are reported as the render reaches them.
void AudioPoll() {}

bool AudioPlayWaveFile(const std::string& path) {
  PlainWave wave;
  if (!LoadPlainWave(path, wave)) return false;
  if (noRender) {
    // The rendered wave is checked after every 10 ms of render: so is this one.
    const int frameBytes = (wave.format == AL_FORMAT_MONO8 ? 1 : wave.format == AL_FORMAT_STEREO16 ? 4 : 2);
    const int64_t needed = MixerFramesToEnd(wave.bytes / frameBytes, static_cast<uint32_t>(wave.rate), kRenderRate);
    for (int64_t done = 0; done < needed; done += kRenderRate / 100) ClockYield(10);
    return true;
  }
  std::vector<ALCint> attrs = LoopbackAttributes();
  attrs.push_back(0);
  WaveOnDevice player;
  if (!player.Start(alcLoopbackOpenDeviceSOFT(nullptr), attrs.data(), wave)) return false;
  waveDevice = player.Device();
  while (player.Playing()) ClockYield(10);
  waveDevice = nullptr;
  return true;
}

void AudioRender(int16_t* out, int frames) {
  if (frames <= 0) return;
  const std::size_t samples = static_cast<std::size_t>(frames) * 2;
  DuckAdvance(1000.0 * frames / AudioLoopbackRate());
  if (noRender) {
    if (out) std::fill(out, out + samples, int16_t{0});
    AdvanceModelled(frames, kRenderRate);
    ReportFinishedSounds();
    return;
  }
  if (audio.device) {
    alcRenderSamplesSOFT(audio.device, out, frames);
  } else {
    std::fill(out, out + samples, int16_t{0});
  }
  if (waveDevice) {
    if (mixScratch.size() < samples) mixScratch.resize(samples);
    alcRenderSamplesSOFT(waveDevice, mixScratch.data(), frames);
    for (std::size_t i = 0; i < samples; ++i) {
      int sum = out[i] + mixScratch[i];
      out[i] = static_cast<int16_t>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
    }
  }
  ReportFinishedSounds();
}

AudioVoices AudioPlayingVoices() {
  AudioVoices v;
  for (AudioBuffer* b : audio.started)
    if (AudioStatus(b) != 0) ++(b->spatial ? v.spatial : v.flat);
  return v;
}

bool AudioAnyPlayingOnce() {
  for (AudioBuffer* b : audio.started)
    if (AudioStatus(b) == 1) return true;
  return false;
}

}  // namespace platform
