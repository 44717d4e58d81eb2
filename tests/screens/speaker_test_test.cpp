// The speaker test: four phrases placed around the listener, in order, each
// after the last has ended and a second has passed; heard where they are placed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "game/shell/game_state.h"
#include "tests/screens/menu_fixture.h"
#include "tests/support/rendered_audio.h"

namespace {

// Drives the game with a key script and judges the run from its trace and, in the first test, from
// the sound written to a WAV file. The trace gives the order of events and the times at which each
// phrase starts and ends; those times cut the recording into one slice per phrase, whose left and
// right levels are then compared. The other tests use the trace alone and change the game
// directory before the script runs.
std::vector<int16_t> ReadWavSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 44 bytes left out are the header of a plain PCM WAV; 16-bit samples follow, left and right
  // in turn.
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// The stereo samples between two trace times.
std::vector<int16_t> Slice(const std::vector<int16_t>& all, int64_t fromMs, int64_t toMs) {
  // There are 44.1 frames in a millisecond, kept in integers by multiplying before dividing.
  // Doubling comes last so that the index is even and falls on a left sample: 15 ms gives 661
  // frames, index 1322.
  const auto from = static_cast<std::size_t>(fromMs * 441 / 10) * 2, to = static_cast<std::size_t>(toMs * 441 / 10) * 2;
  return std::vector<int16_t>(all.begin() + static_cast<long>(std::min(from, all.size())),
                              all.begin() + static_cast<long>(std::min(to, all.size())));
}

TEST(SpeakerTest, FourPhrasesPlacedAndPlayedInOrder) {
  testkit::GameDir dir;
  testkit::WriteMenuFiles(dir);
  const std::string wav = dir.path() + "heard.wav";
  testkit::SimResult r =
      testkit::RunScript(dir.path(), "key Ctrl\ntick 4\nkey Up\nkey Up\nkey Up\nkey Enter\ndump\n", 1, wav);

  const char* names[] = {"TestSpk\\f_left.vgz", "TestSpk\\f_right.vgz", "TestSpk\\f_left1.vgz",
                         "TestSpk\\f_right1.vgz"};
  const double positions[][3] = {{-1, 0, 5}, {1, 0, 5}, {-8, 0, -5}, {8, 0, -5}};
  // No pause comes before the first phrase, so -1 lets any index found pass.
  int previousSleep = -1;
  std::vector<std::vector<int16_t>> heard;
  const std::vector<int16_t> all = ReadWavSamples(wav);
  for (int i = 0; i < 4; ++i) {
    const int mindist = r.IndexOf("mindist", names[i]);
    const int pos = r.IndexOf("pos", names[i]);
    const int play = r.IndexOf("playwait", names[i]);
    const int end = r.IndexOf("end", names[i]);
    ASSERT_GE(mindist, 0) << names[i];
    EXPECT_GT(mindist, previousSleep) << names[i] << " waits for the pause after the one before";
    EXPECT_EQ(std::stod(r.lines[static_cast<std::size_t>(mindist)].Str("d")), 10.0);
    const testkit::TraceLine& p = r.lines[static_cast<std::size_t>(pos)];
    EXPECT_EQ(std::stod(p.Str("x")), positions[i][0]);
    EXPECT_EQ(std::stod(p.Str("y")), positions[i][1]);
    EXPECT_EQ(std::stod(p.Str("z")), positions[i][2]);
    ASSERT_LT(pos, play);
    ASSERT_LT(play, end);
    // The pause must be the very next trace line after the end, with no other event between.
    const testkit::TraceLine& sleep = r.lines[static_cast<std::size_t>(end) + 1];
    EXPECT_EQ(sleep.ev, "sleep");
    EXPECT_EQ(sleep.Int("ms"), 1000);
    previousSleep = end + 1;
    heard.push_back(Slice(all, r.lines[static_cast<std::size_t>(play)].t, r.lines[static_cast<std::size_t>(end)].t));
  }
  // With HRTF on (the default) the player on loudspeakers is told how to turn it off.
  EXPECT_GT(r.IndexOf("playwait", "TestSpk\\hrtf_off.vgz"), previousSleep);
  EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU);
  EXPECT_EQ(testkit::Played(r).back(), "menu\\test_speakers.vgz");
  // Entered and left inside one key press, the test screen still shows in the trace.
  const auto screens = r.Events("screen");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[screens.size() - 2].Int("screen"), SCREEN_SPEAKER_TEST);
  EXPECT_EQ(screens.back().Int("screen"), SCREEN_MAIN_MENU);
  // Adding 1 lets the times be equal: a screen line at 500 passes with the first playwait at 500.
  EXPECT_LT(screens[screens.size() - 2].t, r.lines[static_cast<std::size_t>(r.IndexOf("playwait"))].t + 1);

  using testkit::ChannelDb;
  EXPECT_GT(ChannelDb(heard[0], 0), ChannelDb(heard[0], 1) + 1) << "front left is louder on the left";
  EXPECT_GT(ChannelDb(heard[1], 1), ChannelDb(heard[1], 0) + 1) << "front right is louder on the right";
  // The same tone from behind reaches the ears differently from in front.
  const double frontBalance = ChannelDb(heard[0], 0) - ChannelDb(heard[0], 1);
  // Left minus right cancels overall loudness, so the rear phrase, which is also placed farther
  // away, is compared by balance alone.
  const double rearBalance = ChannelDb(heard[2], 0) - ChannelDb(heard[2], 1);
  EXPECT_GT(std::abs(rearBalance - frontBalance), 3.0);
}

TEST(SpeakerTest, WithHrtfOffTheHintIsNotSaid) {
  testkit::GameDir dir;
  testkit::WriteMenuFiles(dir);
  dir.WriteText("settings.ini", "hrtf = 0\n");
  testkit::SimResult r = testkit::RunScript(dir.path(), "key Ctrl\ntick 4\nkey Up\nkey Up\nkey Up\nkey Enter\ndump\n");
  // Shows that the phrases ran to the last, so the hint is not absent merely because the test
  // never started.
  EXPECT_TRUE(r.Has("end", "TestSpk\\f_right1.vgz"));
  EXPECT_FALSE(r.Has("load", "TestSpk\\hrtf_off.vgz"));
  EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU);
}

TEST(SpeakerTest, AMissingPhraseKeepsThePlayerInTheMainMenu) {
  testkit::GameDir dir;
  testkit::WriteMenuFiles(dir);
  for (const char* missing : {"TestSpk\\f_left1.vgz", kSpeakerTestHrtfHint}) {
    // Puts back the file removed in the turn before, so that one at a time is missing.
    testkit::WriteMenuFiles(dir);
    dir.Remove(missing);
    testkit::SimResult r =
        testkit::RunScript(dir.path(), "key Ctrl\ntick 4\nkey Up\nkey Up\nkey Up\nkey Enter\ndump\n");
    EXPECT_FALSE(r.Has("playwait")) << missing;
    // A phrase already loaded must be released when another is missing, though nothing was played.
    EXPECT_TRUE(r.Has("release", "TestSpk\\f_left.vgz")) << missing;
    EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU) << missing;
  }
}

}  // namespace
