#pragma once
// Private to the OpenAL backends (platform/openal, platform/real, platform/virtual):
// the device record and the pieces both the sound card and the loopback share.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

struct AudioBuffer {
  std::string name;
  bool spatial = false;
  // 2 for a 2D sound as the pair (left-only, right-only); 1 for 3D, for a 2D sound the
  // library pans itself (panned), for one heard at the centre only, or for an unheard 2D sound.
  int sourceCount = 0;
  bool panned = false;
  // Filled on play: its samples come and go (AudioFill, AudioEmptyIdle); format kept to check them.
  bool onPlay = false;
  bool filled = false;
  WaveFormat format{};
  ALuint buffers[2] = {0, 0};  // shared by every live handle of the same file and samples
  uint64_t contentHash = 0;
  ALuint sources[2] = {0, 0};
  int32_t pan = 0;
  int32_t volume = 0;
  bool looping = false;
  bool oneShot = false;              // started once and not stopped since: its end is reported
  AudioMix mix = AudioMix::kDucked;  // speech lowers the kDucked buffers while it plays
  float levelGain = 1.0f;            // the player's own level of this sound
  // Without rendering (AudioState::modelled) the play state follows from these, as the
  // mixer would move it: position in fractions of a frame of the sound (the library's
  // fraction bits), advanced by its step.
  int64_t frames = 0;
  uint32_t rate = 0;
  int64_t position = 0;
  // Started and not stopped since: without rendering the play state itself; with rendering
  // a sound that may still play (its own end is seen only by asking the library).
  bool modelPlaying = false;
  bool listed = false;  // in audio.started
  uint64_t serial = 0;  // order of creation: audio.live's order
};

struct AudioListener {
  int unused = 0;
};

struct AudioState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<AudioBuffer*> live;
  // Those started and not stopped since (a superset of the playing), in audio.live's order.
  std::vector<AudioBuffer*> started;
  uint64_t nextSerial = 0;
  bool modelled = false;  // nothing is rendered: play states come from AdvanceModelled
  // Nobody hears the output: a 2D sound is one mono source instead of the pair. Same
  // length and rate, so it starts, ends and loops at the same moments, for a quarter
  // of the samples to mix and keep.
  bool flatAsMono = false;
  int mixerFracBits = 12;          // of the library's source positions
  ALenum panningEnabledParam = 0;  // the library's exact pan of one mono source; 0 without
  ALenum panParam = 0;
  // A buffer's storage written in place (the library's mapped buffers), where it has them;
  // access bits as ALuint: the headers of 1.19 do not declare the extension.
  struct {
    ALvoid(AL_APIENTRY* storage)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, ALuint) = nullptr;
    void*(AL_APIENTRY* map)(ALuint, ALsizei, ALsizei, ALuint) = nullptr;
    ALvoid(AL_APIENTRY* unmap)(ALuint) = nullptr;
    ALuint writeBit = 0;
  } mapped;
  void (*beforeClose)() = nullptr;  // the backend's last look at the open device
  double duckDb = 0;                // what buffers other than speech are lowered by now
  double duckHoldMs = 0;            // left before the release starts, once no phrase plays
};

extern AudioState audio;

// The context attributes every device gets; a backend appends its own before the 0.
// An HRTF or limiter request left empty leaves the choice to the library's configuration.
[[nodiscard]] std::vector<ALCint> BaseContextAttributes(std::optional<bool> hrtf, std::optional<bool> limiter);
// Makes the game's context on an opened device (attrs end with 0). On failure the
// device is closed and false returned.
[[nodiscard]] bool MakeGameContext(ALCdevice* device, const std::vector<ALCint>& attrs);
// Frequency, period and HRTF read back from the open device; periods as the backend knows them.
[[nodiscard]] AudioBuffering ReadBuffering(int periods);

void DestroyBufferObjects(AudioBuffer* b);
// Puts a sound that starts into audio.started (once); Unlist takes one out that goes.
void ListStarted(AudioBuffer* b);
void Unlist(AudioBuffer* b);
// Moves every modelled sound on by outFrames of a device at deviceRate: exactly where
// OpenAL Soft's mixer would have its source after rendering them.
void AdvanceModelled(int64_t outFrames, int deviceRate);
// OpenAL Soft's fixed-point step of a source of rate on a device of deviceRate (in
// fractions of a frame, audio.mixerFracBits of them).
[[nodiscard]] int64_t MixerStep(uint32_t rate, int deviceRate);
// Output frames OpenAL Soft's mixer takes to play frames of a sound at rate from position 0.
[[nodiscard]] int64_t MixerFramesToEnd(int64_t frames, uint32_t rate, int deviceRate);
// Whether the buffer's sources play (modelled without rendering).
[[nodiscard]] bool BufferPlaying(const AudioBuffer* b);
// The gain of one buffer as the pan, its volume and the duck give it (see audio.h).
void ApplyGains(AudioBuffer* b);
// A phrase started: the kDucked buffers go down at once.
void DuckForSpeech();
// Moves the duck on by elapsedMs of output: held while a phrase plays, then released.
void DuckAdvance(double elapsedMs);
// Emits the trace's "end" for one-shot sounds that have stopped by themselves, then takes
// the sounds stopped since out of audio.started.
void ReportFinishedSounds();

// A plain WAV file (RIFF PCM 8 or 16 bits, mono or stereo) read for playing once.
struct PlainWave {
  std::vector<uint8_t> file;
  ALenum format = 0;
  ALsizei rate = 0;
  const uint8_t* data = nullptr;
  ALsizei bytes = 0;
};
[[nodiscard]] bool LoadPlainWave(const std::string& path, PlainWave& wave);

// One plain wave playing on a short-lived device of its own; the device and its
// context go when the object does.
class WaveOnDevice {
 public:
  WaveOnDevice() = default;
  ~WaveOnDevice();
  WaveOnDevice(const WaveOnDevice&) = delete;
  WaveOnDevice& operator=(const WaveOnDevice&) = delete;
  // Takes the device (closing it on failure) and starts the wave; attrs may be null.
  [[nodiscard]] bool Start(ALCdevice* device, const ALCint* attrs, const PlainWave& wave);
  [[nodiscard]] bool Playing() const;
  [[nodiscard]] ALCdevice* Device() const { return device_; }

 private:
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  ALuint buffer_ = 0;
  ALuint source_ = 0;
};

}  // namespace platform
