#pragma once
// How late the sound card's mixer runs (real platform only; benchmarks, and the game
// when KICKVOX_MIXER_LATENESS is set). OpenAL Soft counts no late wake-ups, so a thread
// of its own samples the device clock (ALC_DEVICE_CLOCK_SOFT) against the steady clock
// every millisecond: the lag is smallest right after a mix; a lag more than a whole
// buffer above that smallest lag is a wake-up a sound card would have played as a dropout.
#include <cstdint>

namespace platform {

struct MixerLateness {
  double seconds = 0;        // how long it watched
  int lateByBuffer = 0;      // times the lag rose a whole buffer above the smallest (runs count once)
  int lateByTwoPeriods = 0;  // the same with two periods
  double worstMs = 0;        // the largest lag above the smallest
};

// Starts watching the open device (nothing when none is open or it has no device clock).
void AudioWatchLatenessStart();
// Stops the watch and gives what it counted; zeros when none ran.
[[nodiscard]] MixerLateness AudioWatchLatenessStop();

}  // namespace platform
