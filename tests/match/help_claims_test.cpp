// What the help pages and the README teach, played through the match: which passes
// reach a team-mate, how few Control kicks a field player has, the throw-in taken with
// Control, and the restart ball that waits in the centre.
#include <gtest/gtest.h>

#include <string>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::Idle;
using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

enum class Lands { kTeamMate, kOpponent, kKeeper, kOut };

// Player `id` waits with a restart ball in the centre, the chime points `dir` (1 forward,
// 2 right, 8 left); he faces it and kicks, long with Up held. Where does the ball go?
Lands Pass(int id, int dir, bool up) {
  MatchRig rig;
  rig.KickOff();
  GiveBall(id, false);
  rig.Key(std::to_string(id % 10));
  game.directionCode = dir;
  if (dir == 2) rig.Key("Right");
  if (dir == 8) rig.Key("Left");
  if (up) rig.Down("Up");
  rig.Key("Space");
  if (up) rig.Up("Up");
  if (game.outEvent.active) return Lands::kOut;
  if (game.ballHolder == kCpuKeeper) return Lands::kKeeper;
  return IsOwnId(game.ballHolder) && game.ballHolder != id ? Lands::kTeamMate : Lands::kOpponent;
}

TEST(HelpClaims, WhichPassesReachATeamMate) {
  constexpr auto T = Lands::kTeamMate, O = Lands::kOpponent, K = Lands::kKeeper, X = Lands::kOut;
  // Topic 6, player by player. The chime never points left for 3 nor right for 5.
  const struct {
    int id, dir;
    Lands shortPass, longPass;
  } cases[] = {
      {1, 1, O, T}, {1, 2, T, T}, {1, 8, T, X},  //
      {2, 1, O, T}, {2, 2, T, X}, {2, 8, T, T},  //
      {3, 1, O, T}, {3, 2, T, T},                //
      {4, 1, O, T}, {4, 2, T, T}, {4, 8, T, T},  //
      {5, 1, O, T}, {5, 8, T, T},                //
      {6, 1, O, K}, {6, 2, T, K}, {6, 8, T, X},  //
      {7, 1, O, K}, {7, 2, T, X}, {7, 8, T, K},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pass(c.id, c.dir, false), c.shortPass) << "short pass of " << c.id << " towards " << c.dir;
    EXPECT_EQ(Pass(c.id, c.dir, true), c.longPass) << "long pass of " << c.id << " towards " << c.dir;
  }
}

TEST(HelpClaims, AFieldPlayersFirstOrSecondControlKickIsAPenalty) {
  // Topic 8 and the README: counted over the match from its start, whatever the seed.
  bool sawFirst = false, sawSecond = false;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    RigOptions o;
    o.seed = seed;
    MatchRig rig(o);
    rig.KickOff();
    int kicks = 0;
    while (kicks < 5) {
      GiveBall(4, false);
      rig.Key("4");
      game.directionCode = 1;
      kicks += 1;
      rig.Key("Ctrl");
      if (game.refereeEvent.active && game.refereeEvent.kind == 6) break;
      ASSERT_TRUE(rig.TickUntil(Idle, 400));
    }
    EXPECT_LE(kicks, 2) << "seed " << seed;
    sawFirst = sawFirst || kicks == 1;
    sawSecond = sawSecond || kicks == 2;
    // The goalkeeper's clearances never count.
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(rig.TickUntil(Idle, 400));
      GiveBall(kOwnKeeper, false);
      rig.Key("Enter");
      game.directionCode = 2;
      const std::size_t mark = rig.Mark();
      rig.Key("Ctrl");  // left Ctrl when the chime is on the right
      EXPECT_FALSE(rig.Heard(mark, L1("penalty"))) << "seed " << seed << "\n" << rig.Trace(mark);
      EXPECT_EQ(game.ballHolder, 2) << "the clearance reaches number 2";
    }
  }
  EXPECT_TRUE(sawFirst && sawSecond) << "both counts occur over the seeds";
}

TEST(HelpClaims, AThrowInWithControlIsAllowedEvenWithNoControlKickLeft) {
  MatchRig rig;
  rig.KickOff();
  game.ctrlAllowance = -1;  // a field player's Control kick now would be a penalty
  GiveBall(105, true);
  OutEvent(1300);
  game.outEvent.offsideChoice = 1;
  ASSERT_TRUE(rig.TickUntil(Idle, 200));
  ASSERT_EQ(game.throwInPending, 1);
  rig.Key(std::to_string(game.ballHolder % 10));
  const std::size_t mark = rig.Mark();
  rig.Key("Ctrl");
  rig.Tick(40);
  EXPECT_FALSE(rig.Heard(mark, L1("penalty"))) << rig.Trace(mark);
  EXPECT_FALSE(rig.Heard(mark, L1("free")));
}

TEST(HelpClaims, TheRestartBallWaitsInTheCentreForTwentySeconds) {
  // Topic 4 and the README: after the short whistle of the kick-off nothing moves the
  // ball until the kick; at twenty seconds the opponents get a free kick.
  MatchRig rig;
  rig.KickOff();
  const std::size_t mark = rig.Mark();
  for (int second = 0; second < 19; ++second) {
    rig.Tick(20);
    ASSERT_EQ(game.ballHolder, 1) << "second " << second;
    ASSERT_EQ(game.ownPlayers[0].ballPos, 0) << "second " << second;
  }
  ASSERT_TRUE(rig.TickUntil([] { return game.ballHolder != 1; }, 60));
  ASSERT_TRUE(rig.TickUntil(Idle, 200));
  EXPECT_TRUE(rig.Heard(mark, L1("free")));
  EXPECT_EQ(game.ballHolder, 101);
}

}  // namespace
