#pragma once
// Time as the logic sees it: the wall clock in the programs (platform/real), a virtual
// clock in the headless driver and the tests (platform/virtual; each tick exactly 50 ms).
#include <cstdint>

namespace platform {

// Milliseconds since the program started.
[[nodiscard]] int64_t ClockNowMs();
// A blocking pause of the game thread (Sleep): nothing else happens meanwhile.
void ClockSleep(int ms);
// Lets ms pass while polling for a sound's end (not a pause the game asked for).
void ClockYield(int ms);

}  // namespace platform

namespace platform {
// The seed of the game's random generator: the time in seconds in the programs,
// the driver's --seed under virtual time.
[[nodiscard]] uint32_t ClockSeed();
}  // namespace platform
