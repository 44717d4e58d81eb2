// Plain WAV files played to their end on a short-lived device of their own,
// so they work before the game's sound device exists.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/openal/openal_state.h"

namespace platform {
namespace {

constexpr std::size_t kMaxWaveBytes = 10'000'000;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks: plain waves may carry chunks besides "fmt " and "data".
bool ParseWave(const std::vector<uint8_t>& file, std::size_t size, ALenum& format, ALsizei& rate, const uint8_t*& data,
               ALsizei& bytes) {
  if (size < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return false;
  int channels = 0, bits = 0;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = file.data() + pos;
    const std::size_t length = Le32(chunk + 4);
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
  bytes -= bytes % frame;
  return bytes > 0;
}

}  // namespace

bool LoadPlainWave(const std::string& path, PlainWave& wave) {
  // The buffer is the file's size (at most the largest wave): zero-filling the largest for
  // every play cost more than the play.
  std::error_code error;
  const std::uintmax_t onDisk = std::filesystem::file_size(path, error);
  if (error || onDisk == 0) return false;
  wave.file.assign(std::min<std::uintmax_t>(onDisk, kMaxWaveBytes), 0);
  const int64_t size = ReadFileInto(path, wave.file.data(), wave.file.size());
  return size > 0 &&
         ParseWave(wave.file, static_cast<std::size_t>(size), wave.format, wave.rate, wave.data, wave.bytes);
}

WaveOnDevice::~WaveOnDevice() {
  if (!context_) return;
  ALCcontext* previous = alcGetCurrentContext();
  alcMakeContextCurrent(context_);
  alDeleteSources(1, &source_);
  alDeleteBuffers(1, &buffer_);
  alcMakeContextCurrent(previous);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

bool WaveOnDevice::Start(ALCdevice* device, const ALCint* attrs, const PlainWave& wave) {
  if (!device) return false;
  ALCcontext* context = alcCreateContext(device, attrs);
  ALCcontext* previous = alcGetCurrentContext();
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    alcMakeContextCurrent(previous);
    return false;
  }
  device_ = device;
  context_ = context;
  alGenBuffers(1, &buffer_);
  alBufferData(buffer_, wave.format, wave.data, wave.bytes, wave.rate);
  alGenSources(1, &source_);
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcePlay(source_);
  // Other sounds go on meanwhile: only this thread waits.
  alcMakeContextCurrent(previous);
  return true;
}

bool WaveOnDevice::Playing() const {
  ALCcontext* previous = alcGetCurrentContext();
  alcMakeContextCurrent(context_);
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alcMakeContextCurrent(previous);
  return state == AL_PLAYING;
}

}  // namespace platform
