#pragma once
// Private to platform/openal: the device record shared by its files.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

inline constexpr int kLowLatencyPeriodFrames = 256;
inline constexpr int kLowLatencyPeriods = 3;

struct AudioBuffer {
  std::string name;
  bool spatial = false;
  int sourceCount = 0;  // 2 for a 2D sound (left-only, right-only), 1 for 3D
  ALuint buffers[2] = {0, 0};
  ALuint sources[2] = {0, 0};
  int32_t pan = 0;
  int32_t volume = 0;
  bool looping = false;
  bool oneShot = false;  // started once and not stopped since: its end is reported
};

struct AudioListener {
  int unused = 0;
};

struct AudioState {
  bool loopback = false;
  bool lowRate = false;  // loopback at kLowRenderRate, no HRTF
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALCdevice* waveDevice = nullptr;  // a plain wave being played (virtual time)
  int configuredPeriods = 3;
  std::vector<AudioBuffer*> live;
  std::vector<int16_t> mixScratch;
};

extern AudioState audio;

void DestroyBufferObjects(AudioBuffer* b);
// Emits the trace's "end" for one-shot sounds that have stopped by themselves.
void ReportFinishedSounds();

}  // namespace platform
