#pragma once
// Private to platform/virtual: how its files reset each other for a new run.
#include <cstdint>

namespace platform {

void VirtualResetClock(uint32_t seed);
// A new run renders at the full rate until the driver says otherwise.
void VirtualResetAudio();
void VirtualResetChat();

}  // namespace platform
