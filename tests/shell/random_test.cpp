// The game's random generator reproduces the classic sequence for a seed.
#include <gtest/gtest.h>

#include "game/shell/random.h"

// Seeds the generator and compares its draws: seed 1 must give the eight listed values in order,
// each later draw depending on those before it.
TEST(Random, ClassicSequenceFromSeed) {
  RandomSeed(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(Random(), e);
}

TEST(Random, SameSeedSameDrawsAndRange) {
  RandomSeed(12345);
  std::vector<int> first;
  first.reserve(1000);
  for (int i = 0; i < 1000; ++i) first.push_back(Random());
  // Reseeding must rewind the sequence completely, even after 1000 draws.
  RandomSeed(12345);
  for (int i = 0; i < 1000; ++i) {
    const int v = Random();
    EXPECT_EQ(v, first[static_cast<std::size_t>(i)]);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
  }
}
