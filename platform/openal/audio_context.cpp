// The game's context on an OpenAL Soft device, whichever device it is.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/openal/openal_state.h"

namespace platform {

AudioState audio;

namespace {

// OpenAL Soft keeps a source's position in fixed point: 12 fraction bits up to 1.22,
// 16 from 1.23 on. The version string says which ("1.1 ALSOFT 1.23.1").
int MixerFracBitsOf(const char* version) {
  const char* soft = version ? std::strstr(version, "ALSOFT ") : nullptr;
  int major = 0, minor = 0;
  if (!soft || std::sscanf(soft + 7, "%d.%d", &major, &minor) != 2) return 12;
  return major > 1 || (major == 1 && minor >= 23) ? 16 : 12;
}

// The library's exact pan of one mono source (two channel gains of 1 - pan and 1 + pan,
// each at most 1), where it has it; its names are looked up, not assumed.
void FindMonoPanning() {
  audio.panningEnabledParam = 0;
  audio.panParam = 0;
  if (!alIsExtensionPresent("AL_SOFT_source_panning") && !alIsExtensionPresent("AL_SOFTX_source_panning")) return;
  const ALenum enabled = alGetEnumValue("AL_PANNING_ENABLED_SOFT");
  const ALenum pan = alGetEnumValue("AL_PAN_SOFT");
  alGetError();
  if (enabled == 0 || pan == 0) return;
  audio.panningEnabledParam = enabled;
  audio.panParam = pan;
}

// Buffers written in place: an extension still marked experimental in every version
// from 1.19 on, so each of its names is looked up and all must be there.
void FindMappedBuffers() {
  audio.mapped = {};
  if (!alIsExtensionPresent("AL_SOFT_map_buffer") && !alIsExtensionPresent("AL_SOFTX_map_buffer")) return;
  auto& m = audio.mapped;
  m.storage = reinterpret_cast<decltype(m.storage)>(alGetProcAddress("alBufferStorageSOFT"));
  m.map = reinterpret_cast<decltype(m.map)>(alGetProcAddress("alMapBufferSOFT"));
  m.unmap = reinterpret_cast<decltype(m.unmap)>(alGetProcAddress("alUnmapBufferSOFT"));
  m.writeBit = static_cast<ALuint>(alGetEnumValue("AL_MAP_WRITE_BIT_SOFT"));
  alGetError();
  if (!m.storage || !m.map || !m.unmap || m.writeBit == 0) audio.mapped = {};
}

}  // namespace

std::vector<ALCint> BaseContextAttributes(std::optional<bool> hrtf, std::optional<bool> limiter) {
  // Every 2D sound holds up to two sources for its whole life.
  std::vector<ALCint> attrs = {ALC_MONO_SOURCES, 1024, ALC_STEREO_SOURCES, 1024};
  if (hrtf) attrs.insert(attrs.end(), {ALC_HRTF_SOFT, *hrtf ? ALC_TRUE : ALC_FALSE});
  if (limiter) attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, *limiter ? ALC_TRUE : ALC_FALSE});
  return attrs;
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
  audio.mixerFracBits = MixerFracBitsOf(alGetString(AL_VERSION));
  FindMonoPanning();
  FindMappedBuffers();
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
  audio.started.clear();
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
    if (attrs[i] == ALC_OUTPUT_LIMITER_SOFT) b.limiter = attrs[i + 1] == ALC_TRUE;
  }
  if (refresh > 0) b.periodFrames = b.frequency / refresh;
  b.periods = periods;
  if (alcIsExtensionPresent(audio.device, "ALC_SOFT_device_clock")) {
    ALCint64SOFT latencyNs = 0;
    alcGetInteger64vSOFT(audio.device, ALC_DEVICE_LATENCY_SOFT, 1, &latencyNs);
    b.deviceLatencyMs = static_cast<double>(latencyNs) / 1e6;
  }
  const ALchar* version = alGetString(AL_VERSION);
  b.library = version ? version : "";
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
