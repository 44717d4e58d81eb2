// Speech over the game, measured on the rendered output: while a phrase plays the game's
// sounds go down by the duck's depth, the phrase itself and the cues keep their level, and
// the rest comes back once the phrase has ended.
#include <gtest/gtest.h>

#include "game/audio/sound.h"
#include "game/audio/mix_roles.h"
#include "tests/support/rendered_audio.h"

namespace {

using testkit::ChannelDb;

class SpeechDuck : public testkit::RenderedAudio {
 protected:
  // A phrase on the left channel only and a bed on the right only: each channel is one of them.
  void SetUp() override {
    RenderedAudio::SetUp();
    dir.WriteSound("level1\\left.vgz", 600, 700);   // a phrase of the match
    dir.WriteSound("level1\\ball.vgz", 3000, 300);  // the ball loop under it
    phrase = SoundLoad("level1\\left.vgz");
    bed = SoundLoad("level1\\ball.vgz");
    ASSERT_NE(phrase, nullptr);
    ASSERT_NE(bed, nullptr);
  }
  void TearDown() override {
    SoundRelease(phrase);
    SoundRelease(bed);
    RenderedAudio::TearDown();
  }
  SoundHandle phrase = nullptr;
  SoundHandle bed = nullptr;
};

TEST_F(SpeechDuck, EachSoundTakesItsPlaceInTheMixFromTheManifest) {
  using platform::AudioMix;
  const struct {
    const char* name;
    AudioMix mix;
  } cases[] = {{"level1\\left.vgz", AudioMix::kSpeech},
               {"LEVEL1\\R7.vgz", AudioMix::kSpeech},
               {"TestSpk\\f_left.vgz", AudioMix::kSpeech},
               {"level1\\pass1.vgz", AudioMix::kCue},
               {"level1\\middle.vgz", AudioMix::kCue},
               {"level1\\whistle2.vgz", AudioMix::kCue},
               {"level1\\ball.vgz", AudioMix::kDucked},
               {"level1\\bgrn1.vgz", AudioMix::kDucked},
               {"level1\\kick1.vgz", AudioMix::kDucked},
               {"level1\\nothing.vgz", AudioMix::kDucked},
               {"", AudioMix::kDucked}};
  for (const auto& c : cases) EXPECT_EQ(MixRoleOf(c.name), c.mix) << c.name;
}

TEST_F(SpeechDuck, EachSoundFollowsOneOfThePlayersLevels) {
  const struct {
    const char* name;
    SoundLevel level;
  } cases[] = {{"level1\\left.vgz", SoundLevel::kSpeech}, {"menu\\arrows.vgz", SoundLevel::kSpeech},
               {"level1\\e10.vgz", SoundLevel::kCrowd},   {"LEVEL1\\BGRN1.vgz", SoundLevel::kCrowd},
               {"level1\\back.vgz", SoundLevel::kCrowd},  {"level1\\apl2.vgz", SoundLevel::kCrowd},
               {"level1\\miss.vgz", SoundLevel::kCrowd},  {"menu\\bgrn.vgz", SoundLevel::kMusic},
               {"level1\\ball.vgz", SoundLevel::kGame},   {"level1\\stp1.vgz", SoundLevel::kGame},
               {"level1\\br3.vgz", SoundLevel::kGame},    {"level1\\whistle1.vgz", SoundLevel::kGame},
               {"level1\\pass2.vgz", SoundLevel::kGame},  {"level1\\nothing.vgz", SoundLevel::kGame}};
  for (const auto& c : cases) EXPECT_EQ(SoundLevelOf(c.name), c.level) << c.name;
}

TEST_F(SpeechDuck, APlayersLevelMovesItsSoundByThoseDecibels) {
  SoundLoop(bed, 10000, 0);
  Render(50);
  const double made = ChannelDb(Render(200), 1);
  for (const double db : {-6.0, 6.0, -20.0}) {
    platform::AudioSetLevel(bed, db);
    Render(30);  // the device glides to the new gain
    EXPECT_NEAR(ChannelDb(Render(200), 1) - made, db, 0.2) << db;
  }
  platform::AudioSetLevel(bed, 0);
}

TEST_F(SpeechDuck, ThePhraseLowersTheBedAndTheBedComesBackAfterIt) {
  SoundLoop(bed, 10000, 0);
  Render(50);
  const double alone = ChannelDb(Render(200), 1);
  SoundPlay(phrase, -10000, 0);
  Render(30);  // the device glides to the new gain
  const std::vector<int16_t> under = Render(300);
  EXPECT_NEAR(ChannelDb(under, 1), alone + platform::kAudioDuckDb, 0.7) << "the bed under the phrase";
  Render(300 + static_cast<int>(platform::kAudioDuckHoldMs + platform::kAudioDuckReleaseMs));
  EXPECT_NEAR(ChannelDb(Render(200), 1), alone, 0.3) << "the bed after the phrase and the release";
}

TEST_F(SpeechDuck, ThePhraseKeepsItsLevelWithOrWithoutABed) {
  SoundPlay(phrase, -10000, 0);
  Render(30);
  const double alone = ChannelDb(Render(200), 0);
  SoundStop(phrase);
  SoundLoop(bed, 10000, 0);
  SoundPlay(phrase, -10000, 0);
  Render(30);
  EXPECT_NEAR(ChannelDb(Render(200), 0), alone, 0.3);
}

TEST_F(SpeechDuck, ACueKeepsItsLevelUnderThePhrase) {
  dir.WriteSound("level1\\pass1.vgz", 3000, 300);
  SoundHandle cue = SoundLoad("level1\\pass1.vgz");
  ASSERT_NE(cue, nullptr);
  SoundLoop(cue, 10000, 0);
  Render(50);
  const double alone = ChannelDb(Render(200), 1);
  SoundPlay(phrase, -10000, 0);
  Render(30);
  EXPECT_NEAR(ChannelDb(Render(200), 1), alone, 0.3);
  SoundRelease(cue);
}

TEST_F(SpeechDuck, ABedStartedDuringThePhraseStartsLowered) {
  SoundPlay(phrase, -10000, 0);
  Render(50);
  SoundLoop(bed, 10000, 0);
  Render(30);
  const double under = ChannelDb(Render(200), 1);
  SoundStop(phrase);
  Render(static_cast<int>(platform::kAudioDuckHoldMs + platform::kAudioDuckReleaseMs) + 50);
  EXPECT_NEAR(ChannelDb(Render(200), 1) - under, -platform::kAudioDuckDb, 0.7);
}

TEST_F(SpeechDuck, ABedStoppedUnderThePhraseComesBackAtItsFullLevel) {
  SoundLoop(bed, 10000, 0);
  Render(50);
  const double alone = ChannelDb(Render(200), 1);
  SoundPlay(phrase, -10000, 0);
  Render(100);
  SoundStop(bed);  // stopped, it is no longer moved by the duck's release
  Render(static_cast<int>(platform::kAudioDuckHoldMs + platform::kAudioDuckReleaseMs) + 700);
  SoundLoop(bed, 10000, 0);
  Render(30);
  EXPECT_NEAR(ChannelDb(Render(200), 1), alone, 0.3);
}

}  // namespace
