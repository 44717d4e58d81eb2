// Without rendering, a sound ends where the library's own mixer ends it: at rates whose
// fixed-point step rounds differently with 12 and with 16 fraction bits (OpenAL Soft up to
// 1.22, and from 1.23 on), a long sound's end moves by more than a millisecond, so a model
// with the other library's fraction would end it at another moment than the render. And
// without rendering the library is never asked to play: its sources stay as made.
#include <gtest/gtest.h>

#include <vector>

#include "game/audio/sound.h"
#include "game/audio/vgz_format.h"
#include "game/shell/game_state.h"
#include "platform/openal/openal_state.h"
#include "platform/virtual/virtual_time.h"
#include "tests/support/game_dir.h"

namespace {

struct Case {
  int rate;
  int frames;
};

class MixerModel : public ::testing::Test {
 protected:
  void Write(const Case& c) {
    const std::vector<int16_t> samples(static_cast<std::size_t>(c.frames), 1000);
    std::vector<uint8_t> wav = testkit::MakeWav(c.rate, 1, samples);
    vgz::ScrambleHeader(wav.data(), wav.size());
    dir.WriteFile("t\\long.vgz", wav);
  }

  void Open(bool noRender) {
    ResetGameState();
    platform::VirtualReset(dir.path(), 1);
    platform::AudioUseNoRender(noRender);
    game.gameDir = dir.path();
    ASSERT_TRUE(SoundInit());
  }

  // The millisecond after whose render the sound no longer plays, on the device as opened.
  int EndMs() {
    SoundHandle h = SoundLoad("t\\long.vgz");
    EXPECT_NE(h, nullptr);
    SoundPlay(h, 0, 0);
    int ms = 0;
    while (SoundIsPlaying(h) && ms < 60000) {
      platform::VirtualAdvance(1);
      ++ms;
    }
    SoundRelease(h);
    return ms;
  }

  testkit::GameDir dir;
};

TEST_F(MixerModel, AnUnrenderedSoundEndsWhereTheMixerEndsIt) {
  const Case cases[] = {
      {30011, 300000},                   // steps 2787/4096 and 44599/65536: the ends lie about 60 frames apart
      {30011, 290000}, {22051, 440000},  // the ends a few frames apart
      {22050, 220500},                   // exact in both: the friendly case
      {8000, 80000},
  };
  for (const Case& c : cases) {
    Write(c);
    Open(false);
    const int rendered = EndMs();
    SoundShutdown();
    Open(true);
    const int modelled = EndMs();
    SoundShutdown();
    EXPECT_EQ(modelled, rendered) << c.rate << " Hz, " << c.frames << " frames";
  }
}

TEST_F(MixerModel, WithoutRenderingTheLibraryPlaysNothing) {
  Write({22050, 22050});
  Open(true);
  SoundHandle once = SoundLoad("t\\long.vgz");
  SoundHandle loop = SoundLoad3D("t\\long.vgz");
  ASSERT_NE(once, nullptr);
  ASSERT_NE(loop, nullptr);
  SoundPlay(once, 2000, 0);
  SoundLoop(loop, 0, -300);
  platform::VirtualAdvance(400);
  SoundStop(once);
  SoundResumeLoop(once, 0, 0);
  platform::VirtualAdvance(400);
  EXPECT_TRUE(SoundIsLooping(once) && SoundIsLooping(loop)) << "the model still plays them";
  for (const platform::AudioBuffer* b : platform::audio.live)
    for (int i = 0; i < b->sourceCount; ++i) {
      ALint state = 0;
      alGetSourcei(b->sources[i], AL_SOURCE_STATE, &state);
      EXPECT_EQ(state, AL_INITIAL) << b->name << " source " << i;
    }
  SoundRelease(once);
  SoundRelease(loop);
  SoundShutdown();
}

}  // namespace
