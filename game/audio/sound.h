#pragma once
// The game's sound engine: loading ".vgz" files into sound buffers, playing,
// looping, stopping and polling them, 3D slots and sound sets.
// Pan and volume are in hundredths of a decibel (pan -10000 left .. 10000 right,
// volume 0 full .. -10000 silent). Every operation accepts a null handle and then does nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio.h"

using SoundHandle = platform::AudioBuffer*;
using SoundListener = platform::AudioListener*;

inline constexpr std::size_t kSoundFileBufferSize = 10'000'000;

// One entry of a sound table whose sounds may be placed in 3D. With OpenAL the
// 3D interface is the buffer itself, so buffer3D equals sound for a 3D slot.
struct SoundSlot {
  SoundHandle sound = nullptr;
  SoundHandle buffer3D = nullptr;
  int32_t is3D = 0;
};

// Device.
[[nodiscard]] bool SoundInit();
void SoundShutdown();

// Loader. Names are relative to gameDir with backslashes ("menu\arrows.vgz").
// ReadSoundFile holds the file buffer until SoundFileBufferRelease; a load releases it itself.
[[nodiscard]] bool ReadSoundFile(std::string_view name);
void SoundFileBufferRelease();
[[nodiscard]] SoundHandle SoundLoad(std::string_view name);
[[nodiscard]] SoundHandle SoundLoad3D(std::string_view name);
// For long sounds heard one at a time and only at the centre (pan 0; other pans are
// ignored): loaded without their samples, which each play reads from the file again
// (SoundPlay and the others call SoundFillForPlay); only the one last played keeps them.
// A file gone or changed since the load is not heard.
[[nodiscard]] SoundHandle SoundLoadOnPlay(std::string_view name);
void SoundFillForPlay(SoundHandle h);
// While one lives, loads keep the file buffer for the next: a set's files are read into
// the same pages instead of each into new ones from the system. Given back as the last goes.
class SoundFileBufferHold {
 public:
  SoundFileBufferHold();
  ~SoundFileBufferHold();
  SoundFileBufferHold(const SoundFileBufferHold&) = delete;
  SoundFileBufferHold& operator=(const SoundFileBufferHold&) = delete;
};
// The image of the last file read (scramble undone) and its length in bytes.
[[nodiscard]] const uint8_t* SoundFileBuffer();
[[nodiscard]] std::size_t SoundFileBytes();

// Playback.
void SoundPlay(SoundHandle h, int32_t pan, int32_t volume);
void SoundLoop(SoundHandle h, int32_t pan, int32_t volume);
void SoundPlayWait(SoundHandle h, int32_t pan, int32_t volume);
void SoundResumeLoop(SoundHandle h, int32_t pan, int32_t volume);
void SoundStop(SoundHandle h);
[[nodiscard]] bool SoundIsPlaying(SoundHandle h);
[[nodiscard]] bool SoundIsLooping(SoundHandle h);
void SoundRelease(SoundHandle h);

// 3D placement on a slot's buffer3D, applied at once. x right, y up, z in front.
void SoundSetPosition(SoundHandle buffer3D, float x, float y, float z);
void SoundSetMinDistance(SoundHandle buffer3D, float distance);
[[nodiscard]] SoundListener SoundCreateListener();
void SoundReleaseListener(SoundListener listener);

// Sound slots: load in index order (3D slots with SoundLoad3D); false at the first failure.
[[nodiscard]] bool SoundSlotsLoad(std::span<SoundSlot> slots, std::span<const std::string> names);
void SoundSlotsRelease(std::span<SoundSlot> slots);

// Sound sets: load in index order (with load), release the set and fail at the first null handle.
[[nodiscard]] bool SoundSetLoad(std::span<SoundHandle> set, std::span<const std::string> names, uint8_t& released,
                                SoundHandle (*load)(std::string_view) = SoundLoad);
void SoundSetStopAll(std::span<SoundHandle> set);
// Releases every handle once: the released flag makes a second call do nothing.
void SoundSetRelease(std::span<SoundHandle> set, uint8_t& released);

// Plain WAV played to its end: format holds the game directory as "%s"
// ("%sgame\say_config_first.wav"). True when it was played; only start-up looks.
bool PlayWaveFile(const char* format);
