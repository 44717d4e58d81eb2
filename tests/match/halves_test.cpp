// The clock, half time, the end of the match with its points and phrase, pause,
// abandoning, and a whole match left to run without keys.
#include <gtest/gtest.h>

#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

// Ids above 100 are the computer's players, so the two cases give the ball to each side in turn.
// The second half starts with number 1 of the side that held the ball: 4 leads to 1, 104 to 101.
TEST(HalfTime, TheSecondHalfKicksOffToTheSideThatHeldTheBall) {
  const struct { int holder, kickOff; } cases[] = {{4, 1}, {104, 101}};
  for (const auto& c : cases) {
    RigOptions o;
    o.matchMinutes = 20;
    MatchRig rig(o);
    rig.KickOff();
    GiveBall(c.holder, true);
    game.clockMinutes = 0;
    game.clockSeconds = 0;
    // With the clock at 0:00 and clockTicks at 12, the next tick ends the half. That is why one
    // rig.Tick() is enough below.
    game.clockTicks = 12;
    const std::size_t mark = rig.Mark();
    rig.Tick();
    EXPECT_EQ(game.halfOver, 1);
    EXPECT_EQ(rig.Count(mark, "playwait", L1("whistle2")), 1);
    EXPECT_TRUE(rig.Heard(mark, L1("time_over")));
    const int apl1 = rig.IndexOf(mark, "play", L1("apl1"));
    const int apl2 = rig.IndexOf(mark, "play", L1("apl2"));
    // IndexOf gives a position in rig.lines, negative when nothing matched, so this must stop the
    // test before the casts below turn it into an index.
    ASSERT_TRUE(apl1 >= 0 && apl2 >= 0);
    EXPECT_EQ(rig.lines[static_cast<std::size_t>(apl1)].Int("pan"), -5000);
    EXPECT_EQ(rig.lines[static_cast<std::size_t>(apl2)].Int("pan"), 5000);
    // A mark is a position in the trace. If it has not moved after the two keys, they caused no
    // trace line at all.
    const std::size_t during = rig.Mark();
    rig.Key("Tab");
    rig.Key("Space");
    EXPECT_EQ(rig.Mark(), during) << "keys are ignored until the next half starts";
    // Waiting for half == 2 alone could stop too early. The holder and the clock are checked only
    // once the half-time flag is cleared and the restart event is over.
    ASSERT_TRUE(rig.TickUntil([] { return game.half == 2 && !game.halfOver && !game.restartEvent.active; }, 200));
    EXPECT_TRUE(rig.Heard(mark, L1("time_2")));
    EXPECT_EQ(game.ballHolder, c.kickOff);
    EXPECT_EQ(game.clockMinutes, 20);
    EXPECT_EQ(game.clockSeconds, 0);
  }
}

// Two points for a win, one for a draw, none for a defeat, with outcome codes 20, 10 and 30. The
// draw speaks the same phrase as an abandoned match.
TEST(EndOfMatch, TheResultGivesThePointsAndThePhrase) {
  const struct {
    int goalsPlayer, goalsComputer, points, outcome;
    const char* phrase;
  } cases[] = {{2, 1, 2, 20, "game\\victory1.vgz"},
               {1, 1, 1, 10, "game\\say_game_over.vgz"},
               {0, 3, 0, 30, "game\\victory2.vgz"}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    // In the second half the same run-out clock ends the match instead of leading to half time.
    game.half = 2;
    game.goalsPlayer = c.goalsPlayer;
    game.goalsComputer = c.goalsComputer;
    game.clockMinutes = 0;
    game.clockSeconds = 0;
    game.clockTicks = 12;
    const std::size_t mark = rig.Mark();
    ASSERT_TRUE(rig.TickUntil([] { return game.screen != SCREEN_MATCH; }, 200));
    EXPECT_TRUE(rig.Heard(mark, L1("time_over2")));
    EXPECT_EQ(game.screen, SCREEN_GAME_OVER);
    EXPECT_EQ(game.matchPoints, c.points);
    EXPECT_EQ(game.outcomeCode, c.outcome);
    EXPECT_TRUE(rig.Heard(mark, c.phrase)) << rig.Trace(mark);
    EXPECT_EQ(game.soundsReleased, 1);
    EXPECT_EQ(rig.Count(mark, "release", L1("ball")), 1);
  }
}

// The pause stops the ticks and shuts out the other keys tried here. The second P must restart the
// crowd and give the holder the ball again with a whistle.
TEST(Pause, OnlyPIsHeardWhilePausedAndPResumes) {
  MatchRig rig;
  rig.KickOff();
  rig.Key("P");
  EXPECT_EQ(game.paused, 1);
  EXPECT_EQ(game.tickEnabled, 0);
  const std::size_t paused = rig.Mark();
  // Searched from the start of the trace, because the mark above was taken after the pause phrase
  // had played.
  EXPECT_TRUE(rig.Heard(0, "game\\pause.vgz"));
  // Reaching the match, Esc would abandon it and F2 would save and end it, so the screen check
  // below would notice either.
  for (const char* key : {"Esc", "Space", "Tab", "1", "F2"}) rig.Key(key);
  rig.Tick(20);
  EXPECT_EQ(rig.Mark(), paused) << rig.Trace(paused);
  EXPECT_EQ(game.screen, SCREEN_MATCH);
  rig.Key("P");
  EXPECT_EQ(game.paused, 0);
  EXPECT_EQ(game.tickEnabled, 1);
  EXPECT_EQ(rig.Count(paused, "stop", "game\\pause.vgz"), 1);
  EXPECT_EQ(rig.Count(paused, "loop", L1("bgrn1")), 2) << "the crowd comes back";
  EXPECT_EQ(rig.Count(paused, "playwait", L1("whistle1")), 1) << "the holder gets the ball again";
}

// A draw played to the end is worth 1 point, so 0 points here shows that abandoning is not scored
// by the goals.
TEST(Abandon, EscEndsTheMatchWithoutPoints) {
  MatchRig rig;
  rig.KickOff();
  const std::size_t mark = rig.Mark();
  rig.Key("Esc");
  EXPECT_EQ(game.screen, SCREEN_GAME_OVER);
  EXPECT_EQ(game.matchPoints, 0);
  EXPECT_TRUE(rig.Heard(mark, "game\\say_game_over.vgz"));
}

TEST(Keys, ShiftSaysTheGoalsOfEachSideAndPageKeysStayInRange) {
  MatchRig rig;
  rig.KickOff();
  game.goalsPlayer = 3;
  game.goalsComputer = 7;
  std::size_t mark = rig.Mark();
  rig.Key("Shift");
  EXPECT_TRUE(rig.Heard(mark, "score\\3.vgz"));
  mark = rig.Mark();
  // The second argument presses the right-hand key: left Shift speaks the player's goals, right
  // Shift the computer's. Different scores, 3 and 7, keep the two from being confused.
  rig.Key("Shift", true);
  EXPECT_TRUE(rig.Heard(mark, "score\\7.vgz"));
  // A page key moves the volume by 100, so -2950 would go to -3050 and must be held at -3000. In
  // the same way -50 would go up to 50 and must be held at 0.
  game.crowdVolume = -2950;
  rig.Key("PageDown");
  EXPECT_EQ(game.crowdVolume, -3000);
  rig.Key("PageDown");
  EXPECT_EQ(game.crowdVolume, -3000);
  game.crowdVolume = -50;
  rig.Key("PageUp");
  EXPECT_EQ(game.crowdVolume, 0);
}

// A match of 2 x 20 minutes left alone runs to the end and announces a result.
TEST(WholeMatch, WithoutKeysBothHalvesRunOutAndTheResultIsAnnounced) {
  RigOptions o;
  o.matchMinutes = 20;
  o.seed = 3;
  MatchRig rig(o);
  int clockSecondsFirstHalf = 0;
  int lastMinutes = game.clockMinutes, lastSeconds = game.clockSeconds;
  // The bound only keeps a match that never ends from hanging the test; the screen check after the
  // loop then fails.
  for (int t = 0; t < 200000 && game.screen == SCREEN_MATCH; ++t) {
    rig.Tick();
    if (game.half == 1 && (game.clockMinutes != lastMinutes || game.clockSeconds != lastSeconds))
      ++clockSecondsFirstHalf;
    lastMinutes = game.clockMinutes;
    lastSeconds = game.clockSeconds;
  }
  // From 20:00 down to 0:00 there are 20 x 60 = 1200 changes. The expected count is one more than
  // that, taken while half is still 1.
  EXPECT_EQ(clockSecondsFirstHalf, 1201);
  EXPECT_NE(game.screen, SCREEN_MATCH);
  EXPECT_EQ(rig.Count(0, "play", L1("time_over")), 1);
  EXPECT_EQ(rig.Count(0, "play", L1("time_over2")), 1);
  // The score depends on how the match plays out, so whichever of the three result phrases is
  // heard will do.
  const bool announced = rig.Heard(0, "game\\victory1.vgz") || rig.Heard(0, "game\\victory2.vgz") ||
                         rig.Heard(0, "game\\say_game_over.vgz");
  EXPECT_TRUE(announced);
}

}  // namespace
