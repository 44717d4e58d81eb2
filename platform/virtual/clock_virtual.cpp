// Time for the logic in the driver and the tests: a clock that moves only when told,
// rendering the loopback audio for exactly the time that passes.
#include <algorithm>
#include <array>

#include "platform/clock.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_internal.h"
#include "platform/virtual/virtual_time.h"

namespace platform {
namespace {

int64_t nowMs = 0;
int64_t framesRendered = 0;
AudioTap tap;
uint32_t seed = 1;
std::array<int16_t, std::size_t{4410} * 2> chunk;  // 100 ms of stereo

}  // namespace

void VirtualResetClock(uint32_t runSeed) {
  VirtualResetAudio();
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
  // Silence nobody takes is not written: a match without rendering runs that much faster.
  int16_t* out = AudioRendering() || tap ? chunk.data() : nullptr;
  while (framesRendered < target) {
    const int frames = static_cast<int>(std::min<int64_t>(target - framesRendered, 4410));
    AudioRender(out, frames);
    if (tap) tap(chunk.data(), frames);
    framesRendered += frames;
  }
}

int64_t ClockNowMs() { return nowMs; }

void ClockSleep(int ms) {
  TraceEvent("sleep").Int("ms", ms);
  VirtualAdvance(ms);
}

void ClockYield(int ms) { VirtualAdvance(ms); }

uint32_t ClockSeed() { return seed; }

}  // namespace platform
