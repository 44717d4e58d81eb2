// Sound buffers on OpenAL Soft: creation from PCM, playback controls, status.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/openal/openal_state.h"
#include "platform/wave_format.h"

namespace platform {
namespace {

// Hundredths of a decibel to a linear gain.
float GainOf(int32_t centibels) { return static_cast<float>(std::pow(10.0, static_cast<double>(centibels) / 2000.0)); }

int16_t SampleAt(const uint8_t* samples, const WaveFormat& f, std::size_t frame, int channel) {
  const std::size_t index = frame * f.channels + static_cast<std::size_t>(channel);
  if (f.bitsPerSample == 8) return static_cast<int16_t>((samples[index] - 128) << 8);
  return static_cast<int16_t>(samples[index * 2] | (samples[index * 2 + 1] << 8));
}

// Left-only or right-only stereo copy of the samples (a mono file feeds both copies).
std::vector<int16_t> SideCopy(const uint8_t* samples, const WaveFormat& f, std::size_t frames, int side) {
  std::vector<int16_t> out(frames * 2, 0);
  const int channel = f.channels == 1 ? 0 : side;
  for (std::size_t i = 0; i < frames; ++i) out[i * 2 + side] = SampleAt(samples, f, i, channel);
  return out;
}

// The first channels of every frame as 16-bit samples into out (a mono file feeds every channel).
void WriteChannels(int16_t* out, const uint8_t* samples, const WaveFormat& f, std::size_t frames, int channels) {
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) out[i * channels + c] = SampleAt(samples, f, i, f.channels == 1 ? 0 : c);
}

std::vector<int16_t> Copy16(const uint8_t* samples, const WaveFormat& f, std::size_t frames, int channels) {
  std::vector<int16_t> out(frames * static_cast<std::size_t>(channels));
  WriteChannels(out.data(), samples, f, frames, channels);
  return out;
}

uint64_t ContentHash(const uint8_t* bytes, std::size_t size, const WaveFormat& f) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the samples and their format
  auto mix = [&h](const uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(bytes, size);
  mix(reinterpret_cast<const uint8_t*>(&f), sizeof f);
  return h;
}

// A file some sound tables name twice is kept once: a live handle of the same name and
// samples lends its buffers (each handle still has sources of its own).
const AudioBuffer* SameSamples(const AudioBuffer* b) {
  for (const AudioBuffer* other : audio.live)
    if (other != b && !other->onPlay && other->sourceCount == b->sourceCount && other->spatial == b->spatial &&
        other->contentHash == b->contentHash && other->frames == b->frames && other->rate == b->rate &&
        other->name == b->name)
      return other;
  return nullptr;
}

bool BuffersLentTo(const AudioBuffer* b) {
  for (const AudioBuffer* other : audio.live)
    if (other != b && other->sourceCount > 0 && other->buffers[0] == b->buffers[0]) return true;
  return false;
}

// A sound heard only at the centre, where the library does not pan one source: both
// output channels straight from one stereo copy, at the same gain (the law at pan 0).
bool CentreDirect(const AudioBuffer* b) { return b->onPlay && !b->panned && !audio.flatAsMono; }

// The samples converted straight into the library's storage: a long sound (a help page)
// never has a whole second copy beside the library's. False where the library cannot.
bool UploadInPlace(ALuint buffer, ALenum format, const WaveFormat& f, const uint8_t* samples, std::size_t frames,
                   int channels) {
  const auto& m = audio.mapped;
  if (!m.storage) return false;
  const auto bytes = static_cast<ALsizei>(frames * static_cast<std::size_t>(channels) * 2);
  alGetError();
  m.storage(buffer, format, nullptr, bytes, static_cast<ALsizei>(f.samplesPerSec), m.writeBit);
  auto* out = alGetError() == AL_NO_ERROR ? static_cast<int16_t*>(m.map(buffer, 0, bytes, m.writeBit)) : nullptr;
  if (!out) return false;
  WriteChannels(out, samples, f, frames, channels);
  m.unmap(buffer);
  return alGetError() == AL_NO_ERROR;
}

// Uploads the samples: one buffer (3D, panned by the library, at the centre, or unheard),
// or the left-only and right-only pair.
void Upload(const AudioBuffer* b, const WaveFormat& f, const uint8_t* samples, std::size_t frames) {
  const auto rate = static_cast<ALsizei>(f.samplesPerSec);
  if (b->sourceCount == 1) {
    // The library pans a stereo sound's own two channels as it pans a mono one.
    const int channels = b->panned ? f.channels : (CentreDirect(b) ? 2 : 1);
    const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    if (UploadInPlace(b->buffers[0], format, f, samples, frames, channels)) return;
    std::vector<int16_t> copy = Copy16(samples, f, frames, channels);
    alBufferData(b->buffers[0], format, copy.data(), static_cast<ALsizei>(copy.size() * 2), rate);
    return;
  }
  for (int side = 0; side < 2; ++side) {
    std::vector<int16_t> copy = SideCopy(samples, f, frames, side);
    alBufferData(b->buffers[side], AL_FORMAT_STEREO16, copy.data(), static_cast<ALsizei>(copy.size() * 2), rate);
  }
}

void SetUpSources(const AudioBuffer* b) {
  if (b->sourceCount == 1) {
    // An unheard 2D sound stays on the listener.
    alSourcei(b->sources[0], AL_SOURCE_RELATIVE, b->spatial ? AL_FALSE : AL_TRUE);
    // Both output channels straight from the one copy: no spatial processing.
    if (b->panned) alSourcei(b->sources[0], audio.panningEnabledParam, AL_TRUE);
    if (b->panned || CentreDirect(b)) alSourcei(b->sources[0], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    return;
  }
  for (int side = 0; side < 2; ++side) {
    // Straight to the output channel: no spatial processing, the pan law stays exact.
    alSourcei(b->sources[side], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(b->sources[side], AL_SOURCE_RELATIVE, AL_TRUE);
  }
}

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
  return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
         a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}

void Empty(AudioBuffer* b) {
  // A paused source keeps its buffer: stopped first.
  if (!audio.modelled) alSourceStop(b->sources[0]);
  alSourcei(b->sources[0], AL_BUFFER, 0);
  alDeleteBuffers(1, b->buffers);
  b->buffers[0] = 0;
  b->filled = false;
  b->modelPlaying = false;
  b->position = 0;
}

}  // namespace

void ApplyGains(AudioBuffer* b) {
  // Unrendered, no gain is ever heard.
  if (audio.modelled) return;
  const float volume = GainOf(b->volume) * (b->mix == AudioMix::kDucked ? AudioDuckGain() : 1.0f) * b->levelGain;
  if (b->sourceCount == 1) {
    alSourcef(b->sources[0], AL_GAIN, volume);
    // The library lowers the left channel by the factor 1 - p for p > 0, the right by
    // 1 + p for p < 0: p is chosen so that the factor is the law's gain exactly.
    if (b->panned)
      alSourcef(b->sources[0], audio.panParam, b->pan > 0 ? 1.0f - GainOf(-b->pan) : GainOf(b->pan) - 1.0f);
    return;
  }
  // Negative pan lowers the right channel, positive the left, by |pan|/100 dB.
  const float left = volume * (b->pan > 0 ? GainOf(-b->pan) : 1.0f);
  const float right = volume * (b->pan < 0 ? GainOf(b->pan) : 1.0f);
  alSourcef(b->sources[0], AL_GAIN, left);
  alSourcef(b->sources[1], AL_GAIN, right);
}

bool BufferPlaying(const AudioBuffer* b) {
  if (audio.modelled) return b->modelPlaying;
  ALint state = AL_STOPPED;
  alGetSourcei(b->sources[0], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

AudioBuffer* AudioCreate(std::string_view name, const WaveFormat& f, const uint8_t* samples, uint32_t bytes,
                         bool spatial) {
  if (!audio.device || !samples) return nullptr;
  if (!WaveFormatPlayable(f, spatial)) return nullptr;
  const std::size_t frameBytes = WaveFrameBytes(f);
  const std::size_t frames = bytes / frameBytes;
  if (frames == 0) return nullptr;

  auto* b = new AudioBuffer;
  b->serial = audio.nextSerial++;
  b->name = std::string(name);
  b->spatial = spatial;
  // A heard 2D sound is the pair, or one mono source where the library pans it exactly.
  b->panned = !spatial && !audio.flatAsMono && audio.panParam != 0;
  const bool pair = !spatial && !audio.flatAsMono && !b->panned;
  b->sourceCount = pair ? 2 : 1;
  b->frames = static_cast<int64_t>(frames);
  b->rate = f.samplesPerSec;
  // Unrendered, the library never mixes: its sources get no samples (and no buffers).
  const bool heard = !audio.modelled;
  if (heard) b->contentHash = ContentHash(samples, frames * frameBytes, f);
  const AudioBuffer* lender = heard ? SameSamples(b) : nullptr;
  alGetError();
  if (lender) std::copy(lender->buffers, lender->buffers + 2, b->buffers);
  else if (heard) alGenBuffers(b->sourceCount, b->buffers);
  alGenSources(b->sourceCount, b->sources);
  if (alGetError() != AL_NO_ERROR) {
    DestroyBufferObjects(b);
    delete b;
    return nullptr;
  }
  if (heard && !lender) Upload(b, f, samples, frames);
  SetUpSources(b);
  for (int i = 0; i < b->sourceCount; ++i) alSourcei(b->sources[i], AL_BUFFER, static_cast<ALint>(b->buffers[i]));
  if (alGetError() != AL_NO_ERROR) {
    DestroyBufferObjects(b);
    delete b;
    return nullptr;
  }
  ApplyGains(b);
  audio.live.push_back(b);
  return b;
}

AudioBuffer* AudioCreateFilledOnPlay(std::string_view name, const WaveFormat& f, uint32_t bytes) {
  if (!audio.device || !WaveFormatPlayable(f, false)) return nullptr;
  const std::size_t frames = bytes / WaveFrameBytes(f);
  if (frames == 0) return nullptr;
  auto* b = new AudioBuffer;
  b->serial = audio.nextSerial++;
  b->name = std::string(name);
  b->onPlay = true;
  b->panned = !audio.flatAsMono && audio.panParam != 0;
  b->sourceCount = 1;
  b->frames = static_cast<int64_t>(frames);
  b->rate = f.samplesPerSec;
  b->format = f;
  alGetError();
  alGenSources(1, b->sources);
  if (alGetError() != AL_NO_ERROR) {
    delete b;
    return nullptr;
  }
  SetUpSources(b);
  ApplyGains(b);
  audio.live.push_back(b);
  return b;
}

bool AudioNeedsSamples(const AudioBuffer* b) { return b && b->onPlay && !b->filled && b->sourceCount > 0; }

bool AudioFill(AudioBuffer* b, const WaveFormat& f, const uint8_t* samples, uint32_t bytes) {
  if (!AudioNeedsSamples(b) || !samples || !SameFormat(f, b->format)) return false;
  const std::size_t frames = bytes / WaveFrameBytes(f);
  if (static_cast<int64_t>(frames) != b->frames) return false;
  if (audio.modelled) {
    b->filled = true;
    return true;
  }
  alGetError();
  alGenBuffers(1, b->buffers);
  if (alGetError() != AL_NO_ERROR) {
    b->buffers[0] = 0;
    return false;
  }
  Upload(b, f, samples, frames);
  alSourcei(b->sources[0], AL_BUFFER, static_cast<ALint>(b->buffers[0]));
  b->filled = true;
  if (alGetError() != AL_NO_ERROR) {
    Empty(b);
    return false;
  }
  return true;
}

void AudioEmptyIdle() {
  for (AudioBuffer* b : audio.live)
    if (b->onPlay && b->filled && !BufferPlaying(b)) Empty(b);
}

void DestroyBufferObjects(AudioBuffer* b) {
  if (!audio.modelled) alSourceStopv(b->sourceCount, b->sources);
  for (int i = 0; i < b->sourceCount; ++i) alSourcei(b->sources[i], AL_BUFFER, 0);
  alDeleteSources(b->sourceCount, b->sources);
  if (!BuffersLentTo(b)) alDeleteBuffers(b->sourceCount, b->buffers);
  b->sourceCount = 0;
}

void AudioRelease(AudioBuffer* b) {
  if (!b) return;
  // A handle the device no longer knows was freed when the device closed.
  auto it = std::find(audio.live.begin(), audio.live.end(), b);
  if (it == audio.live.end()) return;
  DestroyBufferObjects(b);
  Unlist(b);
  audio.live.erase(it);
  delete b;
}

const std::string& AudioName(const AudioBuffer* b) { return b->name; }

void AudioStop(AudioBuffer* b) {
  if (!b || b->sourceCount == 0) return;
  b->oneShot = false;
  if (!audio.modelled && BufferPlaying(b)) alSourcePausev(b->sourceCount, b->sources);
  b->modelPlaying = false;
}

void AudioRewind(AudioBuffer* b) {
  if (!b || b->sourceCount == 0) return;
  b->oneShot = false;
  if (!audio.modelled) alSourceRewindv(b->sourceCount, b->sources);
  b->modelPlaying = false;
  b->position = 0;
}

void AudioSetPan(AudioBuffer* b, int32_t pan) {
  if (!b || b->sourceCount == 0 || b->spatial || b->onPlay) return;
  b->pan = std::clamp(pan, -10000, 10000);
  ApplyGains(b);
}

void AudioSetVolume(AudioBuffer* b, int32_t volume) {
  if (!b || b->sourceCount == 0) return;
  b->volume = std::clamp(volume, -10000, 0);
  ApplyGains(b);
}

void AudioStart(AudioBuffer* b, bool looping) {
  if (!b || b->sourceCount == 0 || AudioNeedsSamples(b)) return;
  b->looping = looping;
  for (int i = 0; i < b->sourceCount; ++i) alSourcei(b->sources[i], AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  // Already playing: only the looping flag changes, nothing restarts.
  // Unrendered, the library is never asked to play: the model alone moves the sound.
  if (!BufferPlaying(b)) {
    // The duck moves only the sounds playing: one starting takes it as it stands.
    ApplyGains(b);
    if (!audio.modelled) alSourcePlayv(b->sourceCount, b->sources);
    b->modelPlaying = true;
    ListStarted(b);
  }
  b->oneShot = !looping;
  if (b->mix == AudioMix::kSpeech) DuckForSpeech();
}

uint32_t AudioStatus(AudioBuffer* b) {
  if (!b || b->sourceCount == 0 || !BufferPlaying(b)) return 0;
  return b->looping ? 5u : 1u;
}

void AudioSetPosition(AudioBuffer* b, float x, float y, float z) {
  if (!b || b->sourceCount == 0 || !b->spatial) return;
  // The game's z points in front of the listener; OpenAL's listener faces -z.
  alSource3f(b->sources[0], AL_POSITION, x, y, -z);
}

void AudioSetMinDistance(AudioBuffer* b, float distance) {
  if (!b || b->sourceCount == 0 || !b->spatial) return;
  alSourcef(b->sources[0], AL_REFERENCE_DISTANCE, distance);
}

AudioListener* AudioCreateListener() {
  if (!audio.device) return nullptr;
  // One listener per context, left where it starts: at the origin facing ahead.
  return new AudioListener;
}

void AudioReleaseListener(AudioListener* listener) { delete listener; }

}  // namespace platform
