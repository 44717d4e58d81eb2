// Cues that must not lie: the opponent's ball sound ends when the computer passes to
// one of the player's players he has not selected; an untaken throw-in does not turn a
// later good tackle into a free kick; the easiest level's bell rings once for a waiting ball.
#include <gtest/gtest.h>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::Idle;
using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

TEST(Cues, TheOpponentsBallSoundStopsWhenTheirPassReachesAnUnselectedPlayer) {
  bool field = false, keeper = false;
  for (uint32_t seed = 1; seed <= 30 && !(field && keeper); ++seed) {
    RigOptions o;
    o.seed = seed;
    MatchRig rig(o);
    rig.KickOff();
    rig.Key("8");  // a forward: the computer's passes reach the others unselected
    GiveBall(107, true);
    ASSERT_TRUE(SoundIsLooping(Snd(kMatchBall))) << "the opponent's ball is heard";
    int previous = game.ballHolder;
    const bool reached = rig.TickUntil(
        [&] {
          const int h = game.ballHolder;
          const bool hit = IsCpuId(previous) && IsOwnId(h) && !Own(h).controlled && Idle();
          previous = h;
          return hit;
        },
        6000);
    if (!reached) continue;
    (game.ballHolder == kOwnKeeper ? keeper : field) = true;
    EXPECT_FALSE(SoundIsLooping(Snd(kMatchBall)))
        << "seed " << seed << ": ball sound still at the opponent's pan after the pass to " << game.ballHolder;
  }
  EXPECT_TRUE(field) << "no pass of the computer reached an unselected field player";
}

TEST(Cues, AThrowInNotTakenEndsWithTheFreeKickThatFollows) {
  MatchRig rig;
  rig.KickOff();
  GiveBall(105, true);
  OutEvent(1300);
  game.outEvent.offsideChoice = 1;
  ASSERT_TRUE(rig.TickUntil(Idle, 200));
  ASSERT_EQ(game.throwInPending, 1);
  // Nobody takes it: after twenty seconds the opponents get a free kick.
  ASSERT_TRUE(rig.TickUntil([] { return IsCpuId(game.ballHolder) && Idle(); }, 600));
  EXPECT_EQ(game.ballHolder, 101);
  EXPECT_EQ(game.throwInPending, 0);
  // Their 1 has the ball; the player's 7 faces him: a good tackle, no free kick.
  rig.Key("7");
  const std::size_t mark = rig.Mark();
  rig.Key("Space");
  rig.Tick(2);
  EXPECT_EQ(game.tackleMade, 1) << rig.Trace(mark);
  EXPECT_FALSE(rig.Heard(mark, L1("free"))) << rig.Trace(mark);
  EXPECT_FALSE(game.refereeEvent.active);
}

TEST(Cues, TheBellRingsOnceForTheWaitingBallAndOncePerSweepThroughTheCentre) {
  MatchRig rig;  // the easiest level
  const std::size_t start = rig.Mark();
  rig.KickOff();
  rig.Tick(200);  // ten seconds with the kick-off ball waiting in the centre
  EXPECT_EQ(rig.Count(start, "play", L1("middle")), 1) << rig.Trace(start);
  // A ball in open play: one ring each time it passes the centre.
  GiveBall(4, true);
  rig.Key("4");
  int crossings = 0;
  int last = game.ownPlayers[3].ballPos;
  const std::size_t sweep = rig.Mark();
  for (int i = 0; i < 120 && game.ballHolder == 4; ++i) {
    rig.Tick();
    const int pos = game.ownPlayers[3].ballPos;
    if (pos == 0 && last != 0) crossings += 1;
    last = pos;
  }
  EXPECT_GE(crossings, 1);
  EXPECT_EQ(rig.Count(sweep, "play", L1("middle")), crossings) << rig.Trace(sweep);
}

}  // namespace
