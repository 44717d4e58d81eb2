#pragma once
// A sound device on virtual time whose output the test keeps, for measuring
// what a player would hear.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_dir.h"

namespace testkit {

class RenderedAudio : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Renders ms of virtual time; returns the interleaved stereo samples.
  std::vector<int16_t> Render(int ms);

  GameDir dir;
};

// Root-mean-square level of one channel (0 left, 1 right) in dBFS.
[[nodiscard]] double ChannelDb(const std::vector<int16_t>& stereo, int channel);

}  // namespace testkit
