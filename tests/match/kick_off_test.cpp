// The start of a match: the crowd, the teams, the random parameters and the
// kick-off to player 1; a missing sound keeps the match from starting.
#include <gtest/gtest.h>

#include "game/match/match_sound_table.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

TEST(KickOff, TimeOneThenTheBallGoesToPlayerOneWhoIsSelected) {
  MatchRig rig;
  // The rig starts the match in its constructor, so time_1 is already in the trace before any tick
  // runs.
  const int time1 = rig.IndexOf(0, "play", L1("time_1"));
  ASSERT_GE(time1, 0) << rig.Trace();
  EXPECT_TRUE(game.restartEvent.active);
  rig.KickOff();
  const int whistle = rig.IndexOf(0, "playwait", L1("whistle1"));
  const int announce = rig.IndexOf(0, "play", L1("w1"));
  // IndexOf gives -1 for a line it cannot find, so a missing whistle fails here as well as one
  // that comes too early.
  ASSERT_GT(whistle, time1) << "the restart whistle follows time_1";
  EXPECT_GT(announce, whistle);
  // WriteMatchFiles makes the sounds 100 ms long by default, so a gap of 100 is the whole of
  // time_1.
  EXPECT_GE(rig.lines[static_cast<std::size_t>(whistle)].t, rig.lines[static_cast<std::size_t>(time1)].t + 100)
      << "time_1 is heard to its end first";
  EXPECT_EQ(game.ballHolder, 1);
  EXPECT_TRUE(game.ownPlayers[0].hasBall);
  EXPECT_TRUE(game.ownPlayers[0].controlled);
  EXPECT_EQ(game.ownPlayers[0].ballPos, 0) << "after a restart the ball stays in the centre";
  EXPECT_EQ(game.ownPlayers[0].moving, 0);
  EXPECT_EQ(game.level, 1);
  EXPECT_EQ(game.half, 1);
  EXPECT_EQ(game.clockMinutes, 45);
}

TEST(KickOff, CrowdStartsLeftThenRightThreeHundredMillisecondsLater) {
  MatchRig rig;
  const int left = rig.IndexOf(0, "loop", L1("bgrn1"));
  ASSERT_GE(left, 0);
  EXPECT_EQ(rig.lines[static_cast<std::size_t>(left)].Int("pan"), -5000);
  // The search starts one line past the left loop; from the same index it would find that line
  // again.
  const int right = rig.IndexOf(static_cast<std::size_t>(left) + 1, "loop", L1("bgrn1"));
  ASSERT_GT(right, left);
  EXPECT_EQ(rig.lines[static_cast<std::size_t>(right)].Int("pan"), 5000);
  EXPECT_EQ(rig.lines[static_cast<std::size_t>(right)].t - rig.lines[static_cast<std::size_t>(left)].t, 300);
  EXPECT_EQ(rig.Count(0, "loop", L1("back")), 2) << "the 3D crowd bed behind the listener, twice";
}

TEST(KickOff, DifficultySetsThePeriodsAndTheRandomCountdowns) {
  // In these rows the period is 22 - 2 * difficulty, catches lie from 6 - difficulty to 10 -
  // difficulty, saves from 3 + difficulty to 5 + difficulty, and fouls from 20 * difficulty to 4
  // above it. Difficulty 3 gives 16, 3 to 7, 6 to 8 and 60 to 64.
  const struct {
    int difficulty, period, catchLow, catchHigh, savesLow, savesHigh, foulLow, foulHigh;
  } cases[] = {
      {1, 20, 5, 9, 4, 6, 20, 24},
      {3, 16, 3, 7, 6, 8, 60, 64},
      {5, 12, 1, 5, 8, 10, 100, 104},
  };
  for (const auto& c : cases) {
    // The countdowns are drawn at random, so several seeds are tried against the bounds instead of
    // one exact value.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      RigOptions o;
      o.difficulty = c.difficulty;
      o.seed = seed;
      MatchRig rig(o);
      for (const CpuPlayer& p : game.cpuPlayers) EXPECT_EQ(p.period, c.period) << c.difficulty;
      EXPECT_GE(game.catchCountdown, c.catchLow) << c.difficulty;
      EXPECT_LE(game.catchCountdown, c.catchHigh) << c.difficulty;
      EXPECT_GE(game.cpuPlayers[10].savesLeft, c.savesLow);
      EXPECT_LE(game.cpuPlayers[10].savesLeft, c.savesHigh);
      EXPECT_GE(game.cpuFoulCountdown, c.foulLow);
      EXPECT_LE(game.cpuFoulCountdown, c.foulHigh);
      EXPECT_TRUE(game.ctrlAllowance == 0 || game.ctrlAllowance == 1);
      // The fall count lies in a band of 100 values that ends at (10 - difficulty) * 100: for
      // difficulty 3 it is 601 to 700.
      EXPECT_LE(game.fallCountdown, (10 - c.difficulty) * 100);
      EXPECT_GT(game.fallCountdown, (10 - c.difficulty) * 100 - 100);
    }
  }
}

TEST(KickOff, AMissingMatchSoundKeepsTheMatchFromStartingAndReleasesWhatWasLoaded) {
  RigOptions o;
  // The constructor writes the sound files, and the match must not load them before one is
  // removed, so the start is left to the test.
  o.startMatch = false;
  MatchRig rig(o);
  rig.dir.Remove("level1\\middle.vgz");  // the last of the 110
  const std::size_t mark = rig.Mark();
  EXPECT_FALSE(rig.Start(1));
  // An empty name matches any sound. The load that fails is traced too, so there is one more load
  // than there are releases.
  EXPECT_EQ(rig.Count(mark, "load", ""), kMatchSoundCount) << "the last load fails";
  EXPECT_EQ(rig.Count(mark, "release", ""), kMatchSoundCount - 1);
  EXPECT_EQ(rig.Count(mark, "loop", ""), 0);
  EXPECT_EQ(game.screen, SCREEN_DIFFICULTY);
  // A second attempt after an earlier failure still releases everything it loaded.
  EXPECT_FALSE(rig.Start(1));
  // The mark is still the one set before the first attempt, so the count covers both.
  EXPECT_EQ(rig.Count(mark, "release", ""), 2 * (kMatchSoundCount - 1));
}

// The rig is local to the lambda and is gone before the second run begins, so state left behind in
// the global game by the first run would show up as a difference.
TEST(KickOff, TheSameSeedAndKeysGiveTheSameTraceTwice) {
  auto run = [] {
    RigOptions o;
    o.seed = 77;
    o.difficulty = 3;
    MatchRig rig(o);
    rig.KickOff();
    rig.Key("Right");
    rig.Tick(30);
    rig.Key("Space");
    rig.Tick(400);
    rig.Key("4");
    rig.Tick(300);
    rig.Key("Tab");
    rig.Tick(600);
    return rig.Trace();
  };
  const std::string first = run();
  EXPECT_EQ(first, run());
  // Two empty or very short traces would also be equal, so the length shows that play really took
  // place.
  EXPECT_GT(first.size(), 2000u);
}

}  // namespace
