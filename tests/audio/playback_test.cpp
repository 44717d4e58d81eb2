// Playback measured on the rendered output: the pan and volume laws, stop and
// resume, restart, status, 3D placement, sounds filled on play, null handles, set release.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/audio/sound.h"
#include "game/audio/vgz_format.h"
#include "platform/trace.h"
#include "tests/support/rendered_audio.h"

namespace {

using testkit::ChannelDb;

class Playback : public testkit::RenderedAudio {
 protected:
  // The device glides to a new gain over a few milliseconds (no clicks): measure after it.
  std::vector<int16_t> Settled(int ms) {
    Render(20);
    return Render(ms);
  }

  SoundHandle Tone(const char* name, int ms, double hz = 1000, int channels = 1) {
    dir.WriteSound(name, ms, hz, channels);
    return SoundLoad(name);
  }
};

TEST_F(Playback, PanLowersTheOtherChannelByItsDecibels) {
  // Mono and stereo files, whichever way the library lets a 2D sound be panned.
  SoundHandle mono = Tone("t\\pan.vgz", 1000);
  SoundHandle stereo = Tone("t\\pan2.vgz", 1000, 1000, 2);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(stereo, nullptr);
  const struct {
    int pan;
    double leftMinusRight;
  } cases[] = {{0, 0.0}, {-2000, 20.0}, {2000, -20.0}, {-5000, 50.0}, {5000, -50.0}};
  for (SoundHandle h : {mono, stereo}) {
    double centre = 0;  // the first case: pan 0
    for (const auto& c : cases) {
      SoundPlay(h, c.pan, 0);
      const std::vector<int16_t> out = Settled(300);
      EXPECT_NEAR(ChannelDb(out, 0) - ChannelDb(out, 1), c.leftMinusRight, 0.5)
          << platform::AudioName(h) << " pan " << c.pan;
      // The louder side keeps the centre's level: pan only lowers the other.
      const double louder = std::max(ChannelDb(out, 0), ChannelDb(out, 1));
      if (c.pan == 0) centre = louder;
      EXPECT_NEAR(louder, centre, 0.3) << platform::AudioName(h) << " pan " << c.pan;
    }
    SoundStop(h);
  }
  SoundRelease(mono);
  SoundRelease(stereo);
}

TEST_F(Playback, VolumeIsAttenuationInHundredthsOfADecibel) {
  SoundHandle h = Tone("t\\vol.vgz", 1000);
  SoundPlay(h, 0, 0);
  const double full = ChannelDb(Settled(300), 0);
  SoundPlay(h, 0, -600);
  const double down = ChannelDb(Settled(300), 0);
  EXPECT_NEAR(full - down, 6.0, 0.3);
  SoundPlay(h, 0, -10000);
  EXPECT_LT(ChannelDb(Settled(300), 0), -85) << "-10000 is silence";
  SoundRelease(h);
}

// A tone whose loudness rises steadily tells where in the sound playback stands.
TEST_F(Playback, StopThenResumeContinuesAndPlayRestarts) {
  const int rate = 22050;
  std::vector<int16_t> ramp(static_cast<std::size_t>(rate * 2));
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<int16_t>(std::lround(30000.0 * (static_cast<double>(i) / static_cast<double>(ramp.size())) *
                                               std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / rate)));
  std::vector<uint8_t> wav = testkit::MakeWav(rate, 1, ramp);
  vgz::ScrambleHeader(wav.data(), wav.size());
  dir.WriteFile("t\\ramp.vgz", wav);
  SoundHandle h = SoundLoad("t\\ramp.vgz");
  ASSERT_NE(h, nullptr);

  SoundPlay(h, 0, 0);
  Render(1000);  // halfway up the ramp
  SoundStop(h);
  EXPECT_LT(ChannelDb(Settled(200), 0), -80) << "stopped means silent";
  SoundResumeLoop(h, 0, 0);
  const double resumed = ChannelDb(Settled(50), 0);
  SoundPlay(h, 0, 0);
  const double restarted = ChannelDb(Settled(50), 0);
  // At one second the ramp is at half height (about -9 dBFS rms, less the master's
  // headroom); a restart starts near silence.
  EXPECT_NEAR(resumed, 20 * std::log10(0.5 * 30000 / 32768.0 / std::sqrt(2.0)) + platform::kAudioMasterDb, 1.5);
  EXPECT_LT(restarted, resumed - 20);
  SoundRelease(h);
}

// Sound tables that name one file twice get two sounds that play, stop and go apart
// (they share the samples underneath).
TEST_F(Playback, AFileLoadedTwiceIsTwoSounds) {
  SoundHandle a = Tone("t\\twice.vgz", 500);
  SoundHandle b = SoundLoad("t\\twice.vgz");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SoundLoop(a, -10000, 0);  // left only
  SoundLoop(b, 10000, 0);   // right only
  std::vector<int16_t> out = Settled(200);
  EXPECT_GT(ChannelDb(out, 0), -20);
  EXPECT_GT(ChannelDb(out, 1), -20);
  SoundStop(b);
  out = Settled(200);
  EXPECT_GT(ChannelDb(out, 0), -20);
  EXPECT_LT(ChannelDb(out, 1), -80) << "stopping one leaves the other";
  SoundRelease(a);
  SoundLoop(b, 0, 0);
  out = Settled(200);
  EXPECT_GT(ChannelDb(out, 0), -20) << "releasing the first keeps the second's samples";
  EXPECT_GT(ChannelDb(out, 1), -20);
  // Both left to the device's close, which frees the shared samples once.
  ASSERT_NE(SoundLoad("t\\twice.vgz"), nullptr);
}

TEST_F(Playback, StatusTellsPlayingOnceFromLooping) {
  SoundHandle h = Tone("t\\status.vgz", 200);
  EXPECT_FALSE(SoundIsPlaying(h));
  SoundPlay(h, 0, 0);
  EXPECT_TRUE(SoundIsPlaying(h));
  EXPECT_FALSE(SoundIsLooping(h));
  Render(300);
  EXPECT_FALSE(SoundIsPlaying(h)) << "a one-shot sound ends by itself";
  SoundLoop(h, 0, 0);
  Render(500);
  EXPECT_TRUE(SoundIsLooping(h));
  EXPECT_FALSE(SoundIsPlaying(h)) << "a loop does not count as playing";
  SoundResumeLoop(h, -10000, 0);  // only pan and volume change
  EXPECT_TRUE(SoundIsLooping(h));
  const std::vector<int16_t> out = Settled(100);
  EXPECT_GT(ChannelDb(out, 0), ChannelDb(out, 1) + 40);
  SoundStop(h);
  EXPECT_FALSE(SoundIsLooping(h));
  SoundRelease(h);
}

TEST_F(Playback, PlayWaitHoldsUntilTheEnd) {
  SoundHandle h = Tone("t\\wait.vgz", 400);
  std::vector<std::string> trace;
  platform::TraceSetSink([&](const std::string& l) { trace.push_back(l); });
  SoundPlayWait(h, 0, 0);
  platform::TraceSetSink({});
  EXPECT_FALSE(SoundIsPlaying(h));
  ASSERT_GE(trace.size(), 2u);
  EXPECT_NE(trace.front().find("\"playwait\""), std::string::npos);
  EXPECT_NE(trace.back().find("\"end\""), std::string::npos);
  EXPECT_NE(trace.back().find("\"t\":4"), std::string::npos) << trace.back();
  SoundRelease(h);
}

TEST_F(Playback, ThreeDimensionalPlacementIsHeard) {
  dir.WriteSound("t\\spot.vgz", 1000, 700, 1);
  SoundHandle h = SoundLoad3D("t\\spot.vgz");
  ASSERT_NE(h, nullptr);
  auto at = [&](float x, float z) {
    SoundSetMinDistance(h, 1.0f);
    SoundSetPosition(h, x, 0, z);
    SoundPlay(h, 0, 0);
    return Render(300);
  };
  const std::vector<int16_t> frontLeft = at(-1, 1), frontRight = at(1, 1), behindLeft = at(-1, -1);
  EXPECT_GT(ChannelDb(frontLeft, 0), ChannelDb(frontLeft, 1) + 3) << "front-left is louder on the left";
  EXPECT_GT(ChannelDb(frontRight, 1), ChannelDb(frontRight, 0) + 3);
  double diff = 0, energy = 0;
  for (std::size_t i = 0; i < frontLeft.size() && i < behindLeft.size(); ++i) {
    const double d = static_cast<double>(frontLeft[i]) - behindLeft[i];
    diff += d * d;
    energy += static_cast<double>(frontLeft[i]) * frontLeft[i];
  }
  EXPECT_GT(diff / energy, 0.01) << "behind sounds different from in front";
  SoundRelease(h);
}

// Help pages hold their samples only while heard: one filled on play sounds as the same
// file loaded whole does at the centre, and gives its samples back once another plays.
TEST_F(Playback, ASoundFilledOnPlayIsTheLoadedOneAtTheCentre) {
  SoundHandle loaded = Tone("h\\page.vgz", 1000);
  SoundHandle page = SoundLoadOnPlay("h\\page.vgz");
  SoundHandle other = Tone("h\\other.vgz", 1000, 500);
  SoundRelease(other);
  other = SoundLoadOnPlay("h\\other.vgz");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(platform::AudioNeedsSamples(page));
  SoundPlay(loaded, 0, -600);
  const std::vector<int16_t> whole = Settled(300);
  SoundStop(loaded);
  // Any pan asked of it is the centre's.
  for (int pan : {0, -5000}) {
    SoundPlay(page, pan, -600);
    const std::vector<int16_t> out = Settled(300);
    for (int channel : {0, 1}) EXPECT_NEAR(ChannelDb(out, channel), ChannelDb(whole, channel), 0.05) << pan;
  }
  EXPECT_FALSE(platform::AudioNeedsSamples(page));
  SoundStop(page);
  SoundPlay(other, 0, 0);
  EXPECT_TRUE(platform::AudioNeedsSamples(page)) << "the one not playing gave its samples back";
  EXPECT_FALSE(platform::AudioNeedsSamples(other));
  SoundStop(other);
  SoundPlay(page, 0, 0);
  EXPECT_GT(ChannelDb(Settled(200), 0), -20) << "and reads them again when played";
  SoundRelease(page);
  SoundRelease(other);
  SoundRelease(loaded);
}

// The file is read again at each play: gone, or another length since the load, the
// sound is not heard (and does not report playing); put back, it is.
TEST_F(Playback, ASoundFilledOnPlayWhoseFileWentOrChangedIsSilent) {
  dir.WriteSound("h\\gone.vgz", 1000);
  dir.WriteSound("h\\changed.vgz", 1000);
  SoundHandle gone = SoundLoadOnPlay("h\\gone.vgz");
  SoundHandle changed = SoundLoadOnPlay("h\\changed.vgz");
  ASSERT_NE(gone, nullptr);
  ASSERT_NE(changed, nullptr);
  dir.Remove("h\\gone.vgz");
  dir.WriteSound("h\\changed.vgz", 400);
  for (SoundHandle h : {gone, changed}) {
    SoundPlay(h, 0, 0);
    EXPECT_LT(ChannelDb(Settled(200), 0), -80) << platform::AudioName(h);
    EXPECT_FALSE(SoundIsPlaying(h)) << platform::AudioName(h);
  }
  dir.WriteSound("h\\changed.vgz", 1000);
  SoundPlay(changed, 0, 0);
  EXPECT_GT(ChannelDb(Settled(200), 0), -20);
  SoundRelease(gone);
  SoundRelease(changed);
}

TEST_F(Playback, NullHandlesDoNothing) {
  SoundPlay(nullptr, 0, 0);
  SoundLoop(nullptr, 0, 0);
  SoundPlayWait(nullptr, 0, 0);
  SoundResumeLoop(nullptr, 0, 0);
  SoundStop(nullptr);
  SoundRelease(nullptr);
  SoundSetPosition(nullptr, 1, 2, 3);
  SoundSetMinDistance(nullptr, 1);
  EXPECT_FALSE(SoundIsPlaying(nullptr));
  EXPECT_FALSE(SoundIsLooping(nullptr));
}

TEST_F(Playback, SetsReleaseEachHandleOnceAndFailAsAWhole) {
  dir.WriteSound("s\\a.vgz", 50);
  dir.WriteSound("s\\b.vgz", 50);
  const std::string names[] = {"s\\a.vgz", "s\\b.vgz", "s\\c.vgz"};
  SoundHandle set[3] = {};
  uint8_t released = 0;
  int releases = 0;
  platform::TraceSetSink([&](const std::string& l) { releases += l.find("\"release\"") != std::string::npos; });
  EXPECT_FALSE(SoundSetLoad(set, names, released)) << "the third file is missing";
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(released, 1);
  SoundSetRelease(set, released);
  EXPECT_EQ(releases, 2) << "a second release does nothing";
  dir.WriteSound("s\\c.vgz", 50);
  EXPECT_TRUE(SoundSetLoad(set, names, released));
  EXPECT_EQ(released, 0);
  SoundSetRelease(set, released);
  SoundSetRelease(set, released);
  EXPECT_EQ(releases, 5);
  platform::TraceSetSink({});
}

}  // namespace
