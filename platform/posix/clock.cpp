// Time for the logic: the wall clock, or the virtual clock once the driver has set it up.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"

namespace platform {

extern bool virtualTime;
int64_t VirtualNowMs();
uint32_t VirtualSeed();

namespace {
const auto start = std::chrono::steady_clock::now();
}

int64_t ClockNowMs() {
  if (virtualTime) return VirtualNowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

void ClockSleep(int ms) {
  TraceEvent("sleep").Int("ms", ms);
  if (virtualTime) VirtualAdvance(ms);
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ClockYield(int ms) {
  if (virtualTime) {
    VirtualAdvance(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  AudioPoll();
}

uint32_t ClockSeed() { return virtualTime ? VirtualSeed() : static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace platform
