// Time for the logic in the programs: the wall clock.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/trace.h"

namespace platform {

namespace {
// The steady clock never steps back, so elapsed times stay right when the system time is changed.
const auto start = std::chrono::steady_clock::now();
}

int64_t ClockNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

void ClockSleep(int ms) {
  TraceEvent("sleep").Int("ms", ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ClockYield(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Unlike ClockSleep, this wait ends with an audio poll and writes no trace line.
  AudioPoll();
}

uint32_t ClockSeed() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace platform
