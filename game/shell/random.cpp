/*
 * Keeps the generator's single state; unseeded, the first draw is 41.
 */
#include "game/shell/random.h"

namespace {
uint32_t state = 1;
}

void RandomSeed(uint32_t seed) { state = seed; }

int Random() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 32767u);
}
