// The game's context on an OpenAL Soft device, whichever device it is.
#include <cmath>

#include "platform/openal/openal_state.h"

namespace platform {

AudioState audio;

std::vector<ALCint> BaseContextAttributes(bool hrtf, bool limiter) {
  return {ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE,
          // Every 2D sound holds two sources for its whole life.
          ALC_MONO_SOURCES, 1024, ALC_STEREO_SOURCES, 1024,
          // A full crowd, the ball and the commentary together must not clip.
          ALC_OUTPUT_LIMITER_SOFT, limiter ? ALC_TRUE : ALC_FALSE};
}

bool MakeGameContext(ALCdevice* device, const std::vector<ALCint>& attrs) {
  if (!device) return false;
  ALCcontext* context = alcCreateContext(device, attrs.data());
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  audio.device = device;
  audio.context = context;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Headroom on the master: a full crowd, a 3D run and a kick together stay below full
  // scale; the limiter is only the safety net.
  alListenerf(AL_GAIN, static_cast<float>(std::pow(10.0, kAudioMasterDb / 20.0)));
  return true;
}

void AudioClose() {
  if (!audio.device) return;
  if (audio.beforeClose) {
    audio.beforeClose();
    audio.beforeClose = nullptr;
  }
  // All first, then the records: a handle's buffers go with the last handle that holds them.
  for (AudioBuffer* b : audio.live) DestroyBufferObjects(b);
  for (AudioBuffer* b : audio.live) delete b;
  audio.live.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(audio.context);
  alcCloseDevice(audio.device);
  audio.device = nullptr;
  audio.context = nullptr;
  audio.modelled = false;
  audio.flatAsMono = false;
  audio.duckDb = 0;
  audio.duckHoldMs = 0;
}

bool AudioIsOpen() { return audio.device != nullptr; }

AudioBuffering ReadBuffering(int periods) {
  AudioBuffering b;
  if (!audio.device) return b;
  ALCint count = 0;
  alcGetIntegerv(audio.device, ALC_ATTRIBUTES_SIZE, 1, &count);
  std::vector<ALCint> attrs(static_cast<std::size_t>(count > 0 ? count : 0) + 1, 0);
  if (count > 0) alcGetIntegerv(audio.device, ALC_ALL_ATTRIBUTES, count, attrs.data());
  int refresh = 0;
  for (std::size_t i = 0; i + 1 < attrs.size() && attrs[i] != 0; i += 2) {
    if (attrs[i] == ALC_FREQUENCY) b.frequency = attrs[i + 1];
    if (attrs[i] == ALC_REFRESH) refresh = attrs[i + 1];
  }
  if (refresh > 0) b.periodFrames = b.frequency / refresh;
  b.periods = periods;
  if (alcIsExtensionPresent(audio.device, "ALC_SOFT_device_clock")) {
    ALCint64SOFT latencyNs = 0;
    alcGetInteger64vSOFT(audio.device, ALC_DEVICE_LATENCY_SOFT, 1, &latencyNs);
    b.deviceLatencyMs = static_cast<double>(latencyNs) / 1e6;
  }
  ALCint hrtf = 0;
  alcGetIntegerv(audio.device, ALC_HRTF_SOFT, 1, &hrtf);
  b.hrtf = hrtf == ALC_TRUE;
  if (b.hrtf) {
    const ALCchar* name = alcGetString(audio.device, ALC_HRTF_SPECIFIER_SOFT);
    b.hrtfName = name ? name : "";
  }
  return b;
}

}  // namespace platform
