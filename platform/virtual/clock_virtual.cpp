#include <algorithm>
#include <array>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"

namespace platform {
namespace {

int64_t nowMs = 0;
int64_t framesRendered = 0;
AudioTap tap;
uint32_t seed = 1;
std::array<int16_t, 4410 * 2> chunk;  // 100 ms of stereo

}  // namespace

bool virtualTime = false;

void VirtualResetClock(uint32_t runSeed) {
  virtualTime = true;
  AudioUseLoopback(true);
  AudioUseLowRateLoopback(false);
  seed = runSeed;
  nowMs = 0;
  framesRendered = 0;
  tap = nullptr;
}

void VirtualSetAudioTap(AudioTap t) { tap = std::move(t); }

void VirtualAdvance(int ms) {
  if (ms <= 0) return;
  nowMs += ms;
  const int64_t target = nowMs * AudioLoopbackRate() / 1000;
  while (framesRendered < target) {
    const int frames = static_cast<int>(std::min<int64_t>(target - framesRendered, 4410));
    AudioRender(chunk.data(), frames);
    if (tap) tap(chunk.data(), frames);
    framesRendered += frames;
  }
}

int64_t VirtualNowMs() { return nowMs; }
uint32_t VirtualSeed() { return seed; }

}  // namespace platform
