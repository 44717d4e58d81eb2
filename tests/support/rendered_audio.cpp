/*
 * Records what the sound code plays while virtual time is moved by hand. SetUp installs a tap that
 * appends every block to captured; Render empties that buffer, advances the clock and returns a
 * copy.
 */
#include "tests/support/rendered_audio.h"

#include <cmath>

#include "game/audio/sound.h"
#include "game/shell/game_state.h"
#include "platform/virtual/virtual_time.h"

namespace testkit {
namespace {
std::vector<int16_t> captured;
}

void RenderedAudio::SetUp() {
  ResetGameState();
  platform::VirtualReset(dir.path(), 1);
  game.gameDir = dir.path();
  ASSERT_TRUE(SoundInit());
  platform::VirtualSetAudioTap([](const int16_t* s, int frames) {
    // A frame is a left and a right sample, hence twice the frame count.
    captured.insert(captured.end(), s, s + static_cast<std::ptrdiff_t>(frames) * 2);
  });
}

void RenderedAudio::TearDown() {
  platform::VirtualSetAudioTap({});
  SoundShutdown();
}

std::vector<int16_t> RenderedAudio::Render(int ms) {
  captured.clear();
  platform::VirtualAdvance(ms);
  return captured;
}

double ChannelDb(const std::vector<int16_t>& stereo, int channel) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < stereo.size(); i += 2, ++n)
    sum += static_cast<double>(stereo[i]) * stereo[i];
  const double rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
  // The tiny addend keeps the logarithm finite: silence or an empty buffer gives -240, and an RMS
  // of 16384 about -6.
  return 20.0 * std::log10(rms / 32768.0 + 1e-12);
}

}  // namespace testkit
