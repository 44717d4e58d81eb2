// Stoppages: the goalkeeper's catch, tackles, the Ctrl allowance, throw-ins,
// offside, out and corners, and the two goal celebrations with their restarts.
#include <gtest/gtest.h>

#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::Idle;
using matchtest::L1;
using matchtest::MatchRig;

// Plays short matches through MatchRig and reads the result from two places: the global game state
// and the trace of sounds. A case kicks off, puts the ball somewhere with GiveBall, overwrites the
// counters that the game would otherwise draw, marks the trace, and then presses a key or starts
// an out event. Stoppages run over many ticks, so holder and phrases are checked after TickUntil
// has reached Idle. The counters are written after GiveBall, because a change of ball can draw the
// Ctrl allowance anew.
TEST(Goalkeeper, CatchGivesAGoalKickUntilTheCatchCountRunsOutThenAPenalty) {
  const struct {
    int catchCountdown;
    const char* phrase;
    int holder;
  } cases[] = {{1, "goal_kick", 11}, {0, "penalty", 109}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    rig.Key("Enter");
    GiveBall(109, true);
    game.ctrlAllowance = 0;
    game.catchCountdown = c.catchCountdown;
    const std::size_t mark = rig.Mark();
    rig.Key("Down");
    EXPECT_EQ(rig.Count(mark, "playwait", L1("catch")), 1);
    ASSERT_TRUE(rig.TickUntil(Idle, 200));
    EXPECT_TRUE(rig.Heard(mark, L1(c.phrase))) << rig.Trace(mark);
    EXPECT_EQ(game.ballHolder, c.holder);
    if (c.holder == 109) {
      // r % 3 is 0, 1 or 2, so the draw gives 5, 6 or 7, and 5 is the lowest value that can pass.
      EXPECT_GE(game.catchCountdown, 5) << "a new count is drawn: r % 3 - 1 + 6";
    }
  }
}

TEST(Goalkeeper, CatchIsIgnoredWithoutTheKeeperSelectedOrWhileLocked) {
  MatchRig rig;
  rig.KickOff();
  GiveBall(109, true);
  game.ctrlAllowance = 0;
  std::size_t mark = rig.Mark();
  rig.Key("Down");  // player 1 is selected
  EXPECT_FALSE(rig.Heard(mark, L1("catch")));
  // Enter selects the keeper, so from here the lock is what must stop the catch.
  rig.Key("Enter");
  game.actionLock = 1;
  mark = rig.Mark();
  rig.Key("Down");
  EXPECT_FALSE(rig.Heard(mark, L1("catch")));
}

TEST(Tackles, OnlyTheOpponentDirectlyAboveCanBeTackledAndTheForwardsAlwaysFoul) {
  // In the correct rows the player's number and the holder's number less 100 add up to 8: 1 and 7,
  // 4 and 4, 7 and 1. Player 3 on 104 gives 7 and fouls. 8 and 10 stand for the forwards.
  const struct {
    int controlled, holder;
    bool correct;
  } cases[] = {{1, 107, true}, {4, 104, true}, {7, 101, true}, {3, 104, false}, {8, 102, false}, {10, 101, false}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    // Player 10 is selected with the key 0, as 10 % 10 is 0; 1 to 9 keep their own digit.
    rig.Key(std::to_string(c.controlled % 10));
    GiveBall(c.holder, true);
    const std::size_t mark = rig.Mark();
    rig.Key("Space");
    EXPECT_EQ(rig.Count(mark, "play", L1("kick")), 1);
    EXPECT_EQ(game.tackleMade, c.correct ? 1 : 0) << c.controlled << " on " << c.holder;
    if (c.correct) {
      EXPECT_FALSE(game.refereeEvent.active);
      // A correct tackle starts no stoppage, so there is nothing to wait for.
      continue;
    }
    EXPECT_EQ(game.actionLock, 1);
    ASSERT_TRUE(rig.TickUntil(Idle, 200));
    const int ake = rig.IndexOf(mark, "play", L1("ake"));
    const int whistle = rig.IndexOf(mark, "play", L1("whistle2"));
    const int penalty = rig.IndexOf(mark, "play", L1("penalty"));
    // The chain also catches a missing sound: a negative index for the whistle or the phrase
    // cannot be greater than the one before it.
    EXPECT_TRUE(ake >= 0 && whistle > ake && penalty > whistle) << rig.Trace(mark);
    EXPECT_EQ(game.ballHolder, 109);
  }
}

TEST(CtrlKick, AllowanceDecidesTheFoulAndOnlyFieldPlayersCount) {
  // Ctrl by a field player takes one from the allowance, and falling below zero is the foul: 1
  // becomes 0 and play goes on, 0 becomes -1 and the referee steps in. A pending throw-in is not
  // charged, so its 0 stays 0.
  const struct {
    const char* what;
    int holder;
    int allowance;
    bool throwIn;
    bool foul;
    int allowanceAfter;
  } cases[] = {
      {"allowance 1", 1, 1, false, false, 0},
      {"allowance 0", 1, 0, false, true, -1},
      {"goalkeeper", 11, 0, false, false, 0},
      {"throw-in", 1, 0, true, false, 0},
  };
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    rig.Key(c.holder == 11 ? "Enter" : "1");
    GiveBall(c.holder, false);
    game.ctrlAllowance = c.allowance;
    game.throwInPending = c.throwIn ? 1 : 0;
    const std::size_t mark = rig.Mark();
    rig.Key("Ctrl");
    // Both conditions together are compared with c.foul, so the rows without a foul rule out an
    // active event of kind 6 and say nothing of other kinds.
    EXPECT_EQ(game.refereeEvent.active == 1 && game.refereeEvent.kind == 6, c.foul) << c.what;
    EXPECT_EQ(game.throwInPending, 0) << c.what;
    if (c.foul) {
      // The foul takes the place of the kick, so neither kick sound may be heard.
      EXPECT_FALSE(rig.Heard(mark, L1("kick1")) || rig.Heard(mark, L1("hook")));
      ASSERT_TRUE(rig.TickUntil(Idle, 200));
      EXPECT_EQ(game.ballHolder, 109) << c.what;
      EXPECT_EQ(game.ctrlAllowance, -1) << "not drawn again when the ball goes to 109";
      GiveBall(105, true);
      EXPECT_TRUE(game.ctrlAllowance == 0 || game.ctrlAllowance == 1) << "drawn again on the next change";
    } else if (c.holder != 11) {
      EXPECT_EQ(game.ctrlAllowance, c.allowanceAfter) << c.what;
    }
  }
}

TEST(CtrlKick, TheLeftCtrlTrapsABallOnTheLeftInTheCentre) {
  // A negative ballPos is on the left. The Ctrl key of the ball's own side brings it to 0; the
  // other key leaves it, so -4000 stays -4000 under the right one.
  const struct {
    bool right;
    int pos;
    int after;
  } cases[] = {{false, -4000, 0}, {false, 4000, 4000}, {true, 4000, 0}, {true, -4000, -4000}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    game.ctrlAllowance = 1;
    game.ownPlayers[0].ballPos = c.pos;
    game.ownPlayers[0].fallen = 1;  // keep the ball where it is: no kick follows
    rig.Key("Ctrl", c.right);
    EXPECT_EQ(game.ownPlayers[0].ballPos, c.after) << (c.right ? "right " : "left ") << c.pos;
  }
}

// The computer puts the ball out at the side line: the player's team takes the throw-in.
void ThrowInForThePlayer(MatchRig& rig) {
  rig.KickOff();
  GiveBall(105, true);
  OutEvent(1300);
  // Written after OutEvent so that the ruling is fixed whatever the event chose itself: for this
  // cell 1 is a throw-in and 0 an offside, as the first two rows of OutOfPlay show.
  game.outEvent.offsideChoice = 1;
  // In GoogleTest a failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_TRUE(rig.TickUntil(Idle, 200));
  ASSERT_EQ(game.throwInPending, 1);
  ASSERT_EQ(game.ballHolder, 6);
}

TEST(ThrowIn, CtrlTakesItSpaceGivesTheComputerAFreeKick) {
  {
    MatchRig rig;
    ThrowInForThePlayer(rig);
    rig.Key("6");
    // With 0 left an ordinary Ctrl kick would be a foul, which makes this the case that shows the
    // throw-in to be exempt.
    game.ctrlAllowance = 0;
    const std::size_t mark = rig.Mark();
    rig.Key("Ctrl");
    EXPECT_EQ(game.throwInPending, 0);
    EXPECT_FALSE(game.refereeEvent.active) << rig.Trace(mark);
    EXPECT_NE(game.ballHolder, 6) << "the throw-in was taken";
    EXPECT_EQ(game.ctrlAllowance, 0) << "a throw-in does not use the allowance";
  }
  {
    MatchRig rig;
    ThrowInForThePlayer(rig);
    rig.Key("6");
    const std::size_t mark = rig.Mark();
    rig.Key("Space");
    ASSERT_TRUE(rig.TickUntil(Idle, 200));
    EXPECT_TRUE(rig.Heard(mark, L1("free")));
    EXPECT_EQ(game.ballHolder, 101);
    EXPECT_EQ(game.throwInPending, 0);
  }
}

TEST(OutOfPlay, OffsideOutAndCornersAwardTheBall) {
  // The choice decides between two rulings for the same cell: 1501 with 0 is offside and goes to
  // 105, with 1 it is a corner for 110. throwInPending is set just where the player's team has to
  // throw in; 107 gets the ball with nothing pending.
  const struct {
    const char* what;
    int holder, cell, choice;
    const char* phrase;
    int receiver;
    int throwIn;
  } cases[] = {
      {"offside of the computer", 105, 1300, 0, "off_side", 6, 0},
      {"computer's throw-in out", 105, 1300, 1, "throw_in", 6, 1},
      {"player's ball out", 3, 1200, 1, "throw_in", 107, 0},
      {"offside of player 1: no corner", 1, 1501, 0, "off_side", 105, 0},
      {"corner from player 1", 1, 1501, 1, "corner", 110, 0},
      {"corner from player 2", 2, 1502, 1, "corner", 108, 0},
      {"corner from 101", 101, 1002, 1, "corner", 10, 0},
      {"corner from 102", 102, 1001, 1, "corner", 8, 0},
  };
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    GiveBall(c.holder, true);
    const std::size_t mark = rig.Mark();
    OutEvent(c.cell);
    game.outEvent.offsideChoice = c.choice;
    ASSERT_TRUE(rig.TickUntil(Idle, 300)) << c.what;
    EXPECT_EQ(rig.IndexOf(mark, "play", L1("whistle2")), rig.IndexOf(mark, "play", "")) << "the whistle first";
    EXPECT_TRUE(rig.Heard(mark, L1(c.phrase))) << c.what << "\n" << rig.Trace(mark);
    EXPECT_EQ(game.ballHolder, c.receiver) << c.what;
    EXPECT_EQ(game.throwInPending, c.throwIn) << c.what;
    EXPECT_EQ(game.outEvent.step, 0);
  }
}

TEST(Goals, BothCelebrationsMirrorEachOtherAndTheScoringSideRestarts) {
  const struct {
    bool computerScores;
    const char* cheer;
    int roarPan, groanPan, restartHolder;
    const char* restartPhrase;
  } cases[] = {{true, "goal2", 2000, 10000, 101, "r_continue"}, {false, "goal1", 10000, 2000, 1, "w_continue"}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    std::size_t mark = rig.Mark();
    if (c.computerScores) {
      rig.Key("Enter");
      GiveBall(11, true);
      // Marked again after the set-up, so that sounds from selecting the keeper and giving the
      // ball do not count.
      mark = rig.Mark();
      rig.Key("Down");  // the keeper holding the ball and catching: the computer scores
    } else {
      GiveBall(111, true);
      // Index 10 is holder 111. These two values make the computer's keeper let the ball in within
      // the two ticks below.
      game.cpuPlayers[10].savesLeft = 1;
      game.cpuPlayers[10].counter = 100;
      mark = rig.Mark();
      rig.Tick(2);
    }
    ASSERT_EQ(game.goalCelebration, 1) << rig.Trace(mark);
    EXPECT_EQ(c.computerScores ? game.goalsComputer : game.goalsPlayer, 1);
    EXPECT_TRUE(rig.Heard(mark, L1(c.cheer)));
    const int roar = rig.IndexOf(mark, "play", L1("bgrn3"));
    const int groan = rig.IndexOf(mark, "play", L1("miss"));
    // Both indexes must be checked before they are cast: a negative one would turn into a huge
    // position in rig.lines.
    ASSERT_GE(roar, 0);
    ASSERT_GE(groan, 0);
    EXPECT_EQ(rig.lines[static_cast<std::size_t>(roar)].Int("pan"), -c.roarPan);
    EXPECT_EQ(rig.lines[static_cast<std::size_t>(groan)].Int("pan"), -c.groanPan);
    // Idle alone is not enough, since the ball begins with a keeper, 11 or 111; the restart has
    // happened once it has left him.
    ASSERT_TRUE(rig.TickUntil([] { return Idle() && game.ballHolder != 11 && game.ballHolder != 111; }, 400));
    EXPECT_TRUE(rig.Heard(mark, L1(c.restartPhrase)));
    EXPECT_EQ(game.ballHolder, c.restartHolder);
    EXPECT_EQ(game.actionLock, 0);
  }
}

}  // namespace
