// Plain WAV files played to their end on a short-lived device of their own,
// so they work before the game's sound device exists.
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/openal/openal_state.h"

namespace platform {
namespace {

constexpr std::size_t kMaxWaveBytes = 10'000'000;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks: plain waves may carry chunks besides "fmt " and "data".
bool ParseWave(const std::vector<uint8_t>& file, std::size_t size, ALenum& format, ALsizei& rate,
               const uint8_t*& data, ALsizei& bytes) {
  if (size < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return false;
  int channels = 0, bits = 0;
  // A data chunk that comes before any fmt chunk is passed over like an unknown one: nothing
  // describes its samples yet.
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = file.data() + pos;
    const std::size_t length = Le32(chunk + 4);
    // The chunk may claim more than was read, so its length is cut to what is left: with size 1044
    // and a data chunk at 36 claiming 5000, available is 1000. The loop condition keeps the
    // subtraction from wrapping.
    const std::size_t available = std::min(length, size - pos - 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      if (Le16(chunk + 8) != 1) return false;
      channels = Le16(chunk + 10);
      rate = static_cast<ALsizei>(Le32(chunk + 12));
      bits = Le16(chunk + 22);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
      data = chunk + 8;
      bytes = static_cast<ALsizei>(available);
      break;
    }
    // RIFF pads odd chunks to an even length: one of 5 bytes moves pos on by 8 + 5 + 1 = 14.
    pos += 8 + length + (length & 1);
  }
  // What a sound card plays; a rate of 1 would be 85 minutes of silence.
  constexpr ALsizei kMinRate = 8000, kMaxRate = 192000;
  if (!data || rate < kMinRate || rate > kMaxRate) return false;
  if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
  else if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
  else if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
  else if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
  else return false;
  const int frame = channels * bits / 8;
  // OpenAL takes whole frames only: 16-bit stereo has 4 bytes a frame, so 1003 bytes become 1000.
  // Less than one frame leaves 0 and is refused.
  bytes -= bytes % frame;
  return bytes > 0;
}

}  // namespace

bool AudioPlayWaveFile(const std::string& path) {
  // data will point into this buffer, so it must live until alBufferData has copied the samples. A
  // longer file is read only up to this size.
  std::vector<uint8_t> file(kMaxWaveBytes);
  const int64_t size = ReadFileInto(path, file.data(), file.size());
  ALenum format = 0;
  ALsizei rate = 0, bytes = 0;
  const uint8_t* data = nullptr;
  if (size <= 0 || !ParseWave(file, static_cast<std::size_t>(size), format, rate, data, bytes)) return false;

  ALCdevice* device = nullptr;
  if (audio.loopback) {
    device = alcLoopbackOpenDeviceSOFT(nullptr);
  } else {
    device = alcOpenDevice(nullptr);
  }
  if (!device) return false;
  // A loopback device has no output format of its own, so its context must be told channels,
  // sample type and rate; the 0 ends the list.
  const ALCint loopbackAttrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                  ALC_SHORT_SOFT, ALC_FREQUENCY, AudioLoopbackRate(), 0};
  ALCcontext* context = alcCreateContext(device, audio.loopback ? loopbackAttrs : nullptr);
  ALCcontext* previous = alcGetCurrentContext();
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    alcMakeContextCurrent(previous);
    return false;
  }
  ALuint buffer = 0, source = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, format, data, bytes, rate);
  alGenSources(1, &source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcePlay(source);
  if (audio.loopback) audio.waveDevice = device;

  // Other sounds go on meanwhile: only this thread waits.
  alcMakeContextCurrent(previous);
  for (;;) {
    alcMakeContextCurrent(context);
    // Starts as stopped, so that a failed query ends the loop instead of waiting for ever.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // The previous context must be back before ClockYield, which runs AudioPoll on the real clock.
    alcMakeContextCurrent(previous);
    if (state != AL_PLAYING) break;
    ClockYield(10);
  }
  // A real device still holds the last periods: let them be heard.
  if (!audio.loopback) ClockYield(100);
  // Cleared before the device is closed, so that audio does not keep a closed one.
  audio.waveDevice = nullptr;
  alcMakeContextCurrent(context);
  // The source goes first: a buffer still attached to a source cannot be deleted.
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(previous);
  alcDestroyContext(context);
  alcCloseDevice(device);
  return true;
}

}  // namespace platform
