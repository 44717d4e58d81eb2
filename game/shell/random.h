#pragma once
// The game's one random generator: x = x * 214013 + 2531011 (mod 2^32), each
// draw (x >> 16) & 32767. Every draw of the game goes through it, so a seed replays a run.
#include <cstdint>

void RandomSeed(uint32_t seed);
[[nodiscard]] int Random();
