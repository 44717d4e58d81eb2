#pragma once
// The virtual side of the platform for the headless driver and the tests:
// a clock that moves only when told, rendering the loopback audio for the time
// that passes, and a windowless main window.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using AudioTap = std::function<void(const int16_t* stereo, int frames)>;

// A new run: clock at 0, window open, timer stopped, no tap.
void VirtualReset(const std::string& programDir, uint32_t seed);
void VirtualSetAudioTap(AudioTap tap);
// Moves the clock by ms, rendering exactly that much audio.
void VirtualAdvance(int ms);

[[nodiscard]] bool VirtualTimerRunning();
[[nodiscard]] bool VirtualWindowClosed();
// Makes the next WindowStartTimer fail (to test start-up failures).
void VirtualFailTimer(bool fail);

}  // namespace platform
