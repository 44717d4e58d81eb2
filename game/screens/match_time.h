#pragma once
// The match time menu: the length of each half, 45 down to 20 minutes.
#include <cstdint>

[[nodiscard]] bool EnterMatchTime();
void MatchTimeTick();
void MatchTimeKey(uint32_t key, int repeat);
