// Open play: passes to the cue, misdirected passes, the shots of the forwards,
// the fall, the possession timeout, and the ball heard sweeping across.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"
#include "tests/match/match_rig.h"
#include "tests/support/rendered_audio.h"

namespace {

using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

// Turns the selected player (facing forward) to face dir 1, 2 or 8.
void Face(MatchRig& rig, int dir) {
  // Direction 1 is forward, where the player already faces, so it needs no key.
  if (dir == 2) rig.Key("Right");
  if (dir == 8) rig.Key("Left");
}

// Kicks off with the first seed whose pass cue points in dir, then runs check on
// that rig; false when no seed gave that cue.
bool WithCue(int dir, const std::function<void(MatchRig&)>& check) {
  // Tries seeds 1 to 39. The rig lives for one pass of the loop, so check must do all its work
  // before it returns and must not keep a reference to the rig.
  for (uint32_t seed = 1; seed < 40; ++seed) {
    RigOptions o;
    o.seed = seed;
    MatchRig rig(o);
    rig.KickOff();
    if (game.directionCode != dir) continue;
    check(rig);
    return true;
  }
  return false;
}

TEST(Passes, FacingTheCueWithTheBallInTheCentreReachesTheTeamMate) {
  // Player 1 stands in row 4, column 2: forward needs the long pass (Up held).
  const struct {
    int directionCode, receiver;
    bool up;
  } cases[] = {{1, 6, true}, {2, 4, false}, {8, 3, false}};
  for (const auto& c : cases) {
    const bool found = WithCue(c.directionCode, [&](MatchRig& rig) {
      Face(rig, c.directionCode);
      // Up is pressed before Space and not released, so it is still held when the kick is made.
      if (c.up) rig.Down("Up");
      const std::size_t mark = rig.Mark();
      rig.Key("Space");
      // No tick runs between the key and this check: the pass is finished within the key press
      // itself.
      EXPECT_EQ(game.ballHolder, c.receiver) << "cue " << c.directionCode << "\n" << rig.Trace(mark);
      EXPECT_EQ(game.passDir, c.directionCode);
      EXPECT_FALSE(rig.Heard(mark, L1("w_lost")));
      EXPECT_TRUE(rig.Heard(mark, L1("w" + std::to_string(c.receiver))));
      EXPECT_EQ(game.ownPlayers[0].facing, 1) << "the kicker faces forward again";
    });
    EXPECT_TRUE(found) << "no seed gave the cue " << c.directionCode;
  }
}

TEST(Passes, FacingAwayFromTheCueMisdirectsThePass) {
  // Left from player 1 reaches team-mate 3 but not the cue: the pass bends up to 107.
  // Right reaches 4 but not the cue 8: it bends right to 109.
  const struct {
    int directionCode;
    const char* turn;
    int receiver;
  } cases[] = {{1, "Left", 107}, {2, "Left", 107}, {8, "Right", 109}};
  for (const auto& c : cases) {
    const bool found = WithCue(c.directionCode, [&](MatchRig& rig) {
      rig.Key(c.turn);
      // The mark comes after the turn, so what is heard from here on belongs to the kick.
      const std::size_t mark = rig.Mark();
      rig.Key("Space");
      EXPECT_EQ(game.ballHolder, c.receiver) << rig.Trace(mark);
      EXPECT_TRUE(rig.Heard(mark, L1("w_lost"))) << "the player's team lost the ball";
    });
    EXPECT_TRUE(found) << "no seed gave the cue " << c.directionCode;
  }
}

TEST(Passes, AReceiverWhoIsNotSelectedLosesTheBallWhenTheSweepRunsOut) {
  MatchRig rig;
  rig.KickOff();
  rig.Tick(2);
  const std::size_t mark = rig.Mark();
  // With true the ball starts to sweep at once, as the next check shows. The shot tests pass false
  // where they want the ball kept in the centre.
  GiveBall(4, true);  // player 1 stays selected
  EXPECT_EQ(game.ownPlayers[3].moving, 1);
  ASSERT_TRUE(rig.TickUntil([] { return game.ballHolder != 4; }, 400));
  EXPECT_EQ(rig.Count(mark, "resume", L1("ball")), 0) << "the sweep goes on silently";
  // Holders from 101 up are the computer's players and 1 to 11 are the player's own; the array
  // index is the number less 1 or less 101.
  EXPECT_GE(game.ballHolder, 101) << rig.Trace(mark);
}

TEST(Shots, TheForwardsShootOnlyWithTheirOwnFacingAndUpKey) {
  // Each forward has one combination here that reaches the goalkeeper, 111: player 8 turned right
  // with Up, player 9 forward without Up, player 10 turned left with Up. The other rows hit the
  // post or the bar and hand the ball to a defender.
  const struct {
    int player;
    const char* turn;  // nullptr: forward
    bool up;
    const char* phrase;  // nullptr: the shot reaches the goalkeeper
    int holder;
  } cases[] = {
      {8, nullptr, false, "hit_the_post", 101}, {8, "Right", false, "hit_the_post", 101},
      {8, "Right", true, nullptr, 111},         {9, nullptr, true, "hit_the_bar", 101},
      {9, nullptr, false, nullptr, 111},        {9, "Right", false, "hit_the_bar", 101},
      {10, nullptr, true, "hit_the_post", 102}, {10, "Left", true, nullptr, 111},
  };
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    // The remainder turns player 10 into the key "0"; 8 and 9 keep their own digit.
    rig.Key(std::to_string(c.player % 10));
    GiveBall(c.player, false);
    if (c.turn) rig.Key(c.turn);
    if (c.up) rig.Down("Up");
    const std::size_t mark = rig.Mark();
    rig.Key("Space");
    const std::string what = std::to_string(c.player) + (c.turn ? c.turn : " forward") + (c.up ? " up" : "");
    EXPECT_EQ(game.ballHolder, c.holder) << what << "\n" << rig.Trace(mark);
    if (c.phrase) EXPECT_EQ(rig.Count(mark, "playwait", L1(c.phrase)), 1) << what;
    else EXPECT_FALSE(rig.Heard(mark, L1("hit_the_post")) || rig.Heard(mark, L1("hit_the_bar"))) << what;
  }
}

TEST(Shots, PlayerNineWithTheBallOffCentreHitsThePost) {
  MatchRig rig;
  rig.KickOff();
  rig.Key("9");
  GiveBall(9, true);
  // The limit is 18 * 25 = 450 to either side. Facing forward without Up is the shot that reaches
  // the goalkeeper from the centre, so this distance is what sends it to the post. If GiveBall
  // placed the ball nearer, the test would stop here.
  ASSERT_GT(std::abs(game.ownPlayers[8].ballPos), (19 - 1) * 25);
  const std::size_t mark = rig.Mark();
  rig.Key("Space");
  EXPECT_EQ(rig.Count(mark, "playwait", L1("hit_the_post")), 1);
  EXPECT_EQ(game.ballHolder, 101);
}

TEST(Shots, TheGoalkeeperSavesUntilHisCountRunsOutThenConcedes) {
  const struct {
    int savesLeft;
    bool goal;
  } cases[] = {{5, false}, {1, true}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    rig.Key("9");
    GiveBall(9, false);
    // Set after the kick-off because the start of the match draws its own count. With 5 the shot
    // is saved and 4 remain; with 1 the same shot is a goal.
    game.cpuPlayers[10].savesLeft = c.savesLeft;
    const std::size_t mark = rig.Mark();
    rig.Key("Space");
    ASSERT_EQ(game.ballHolder, 111);
    // The wait ends either way: the goalkeeper has passed the ball on, or the celebration has
    // begun.
    ASSERT_TRUE(rig.TickUntil([] { return game.ballHolder != 111 || game.goalCelebration; }, 200));
    if (c.goal) {
      EXPECT_EQ(game.goalsPlayer, 1);
      EXPECT_TRUE(rig.Heard(mark, L1("goal1")));
      ASSERT_TRUE(rig.TickUntil([] { return game.ballHolder == 1 && !game.restartEvent.active; }, 400));
      EXPECT_TRUE(rig.Heard(mark, L1("w_continue"))) << "the side that scored restarts";
    } else {
      EXPECT_EQ(game.goalsPlayer, 0);
      const int h = game.ballHolder;
      // The goalkeeper's pass is random, so any of these five receivers is accepted, two of them
      // on the computer's side.
      EXPECT_TRUE(h == 8 || h == 102 || h == 9 || h == 101 || h == 10) << h;
      EXPECT_EQ(game.cpuPlayers[10].savesLeft, c.savesLeft - 1);
      EXPECT_TRUE(rig.Heard(mark, L1("hook")));
    }
  }
}

TEST(Holding, TheControlledHolderFallsAndGetsUpWithUp) {
  MatchRig rig;
  rig.KickOff();
  // A short count brings the fall within the 20 ticks allowed instead of after several hundred
  // steps.
  game.fallCountdown = 2;
  ASSERT_TRUE(rig.TickUntil([] { return game.ownPlayers[0].fallen == 1; }, 20));
  const std::size_t fell = rig.Mark();
  EXPECT_TRUE(rig.Heard(0, L1("fall")));
  // The rig plays at difficulty 1, where a fresh count lies between 801 and 900.
  EXPECT_GT(game.fallCountdown, 800) << "a new count is drawn";
  rig.Key("Space");
  EXPECT_EQ(game.ballHolder, 1) << "a fallen player cannot kick";
  rig.Key("Up");
  EXPECT_EQ(game.ownPlayers[0].fallen, 0);
  EXPECT_EQ(rig.Count(fell, "playwait", L1("up")), 1);
  EXPECT_EQ(rig.Count(fell, "loop", L1("steps")), 1);
}

TEST(Holding, TwoHundredStepsWithoutAChangeGiveTheOtherSideAFreeKick) {
  MatchRig rig;
  rig.KickOff();
  // A fall would break up the wait, so its count is put far beyond the length of this test.
  game.fallCountdown = 100000;
  const std::size_t mark = rig.Mark();
  // These 400 ticks must pass without a free kick, and the next 40 must bring it, which pins the
  // limit from both sides.
  rig.Tick(400);
  EXPECT_EQ(rig.Count(mark, "play", L1("free")), 0) << "not before 200 steps";
  ASSERT_TRUE(rig.TickUntil([] { return game.ballHolder == 101; }, 40)) << rig.Trace(mark);
  const int whistle = rig.IndexOf(mark, "play", L1("whistle2"));
  const int free = rig.IndexOf(mark, "play", L1("free"));
  EXPECT_GT(free, whistle);
  // Needed beside the check above: a whistle that was never traced has index -1, and any traced
  // free kick would count as later than that.
  EXPECT_GE(whistle, 0);
}

// Runs ticks up to and including the next simulation step.
void TickOneStep(MatchRig& rig) {
  for (int i = 0; i < 3; ++i) {
    // The step runs in the tick that begins with stepTicks at 1, so the value has to be read
    // before ticking. After three ticks the function returns even if no step was seen.
    const bool stepsNow = game.stepTicks == 1;
    rig.Tick();
    if (stepsNow) return;
  }
}

TEST(Holding, AComputerPlayerInRowFourPassingDownKeepsTheBallAndDecidesAgainNextStep) {
  MatchRig rig;
  rig.KickOff();
  GiveBall(110, true);  // row 4, column 1
  CpuPlayer& c = game.cpuPlayers[9];
  // One short of the period, so the next step is the one in which this player decides.
  c.counter = c.period - 1;
  game.reactionCountdown = 0;  // random play: the step's first draw is r % 8 + 1
  game.shoutTicks = 0;
  uint32_t seed = 1;
  // Looks for a seed whose first draw gives direction 5, the pass down, and whose second gives
  // another one. A remainder of 4 becomes 5. The loop has no upper limit and relies on such a seed
  // turning up.
  for (;; ++seed) {
    RandomSeed(seed);
    const int first = Random() % 8 + 1;
    const int second = Random() % 8 + 1;
    if (first == 5 && second != 5) break;
  }
  // The search has used up two draws, so the seed is set again for the game to receive the same
  // two.
  RandomSeed(seed);
  std::size_t mark = rig.Mark();
  TickOneStep(rig);
  ASSERT_EQ(c.dir, 5);
  EXPECT_EQ(game.ballHolder, 110) << "two rows down from row 4 lies outside the pitch";
  EXPECT_EQ(rig.Count(mark, "play", L1("hook")), 0) << "no pass was made";
  // The counter is not reset: the very next step decides again and passes.
  mark = rig.Mark();
  TickOneStep(rig);
  EXPECT_EQ(rig.Count(mark, "play", L1("hook")), 1) << rig.Trace(mark);
  // The second draw was chosen not to be 5, so another direction shows that the player drew again
  // instead of repeating the failed pass.
  EXPECT_NE(c.dir, 5);
}

TEST(Selection, TheNumberIsSaidUnlessAHolderIsBeingAnnouncedAndOtherCommentaryStops) {
  const struct {
    uint32_t key;
    bool announcing;
    const char* number;  // nullptr: nobody is selected
  } cases[] = {
      {'3', false, "3"},    {13, false, "goalkeeper"}, {'0', false, "10"},
      {11, false, nullptr}, {'3', true, nullptr},      {11, true, nullptr},
  };
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    if (c.announcing) AnnounceHolder();
    // A second piece of commentary is set playing so that the checks below can tell whether
    // SelectPlayer stopped it or left it alone.
    SoundPlay(Snd(kMatchForward), 0, 0);
    const std::size_t mark = rig.Mark();
    SelectPlayer(c.key);
    const std::string what = std::to_string(c.key) + (c.announcing ? " announcing" : "");
    // All four names are counted in each case, so a wrong number spoken fails as well as a missing
    // one. While a holder is being announced, all four must be zero.
    for (const char* n : {"1", "3", "10", "goalkeeper"})
      EXPECT_EQ(rig.Count(mark, "play", L1(n)), c.number && std::string(c.number) == n ? 1 : 0) << what << " " << n;
    EXPECT_EQ(SoundIsPlaying(Snd(kMatchForward)), c.announcing) << what << ": other commentary stops";
    EXPECT_EQ(SoundIsPlaying(Snd(kMatchOwnHolder1)), c.announcing) << what;
  }
}

// The ball of the controlled holder is heard sweeping from one side to the other.
TEST(SweepAudio, TheBallPansAcrossAndStandsInTheCentreAtZero) {
  // Without listen the rig renders nothing and the audio stays empty, so there would be nothing to
  // measure.
  RigOptions o;
  o.listen = true;
  MatchRig rig(o);
  rig.KickOff();
  game.shoutTicks = -100000;  // no crowd shouts in the measurement
  game.fallCountdown = 100000;
  // Keeps the free kick for 200 steps without a change from ending the sweep early.
  game.possessionSteps = -100000;
  GiveBall(1, true);
  // Comes after GiveBall so that sounds set off by the change of holder are silenced too.
  StopMatchSounds();  // only the ball and the centred steps from here on
  const int side = game.ownPlayers[0].sweepSide;
  bool sawLeft = false, sawRight = false, sawCentre = false;
  for (int t = 0; t < 200 && game.ballHolder == 1; ++t) {
    const std::size_t before = rig.audio.size();
    const int stepTicks = game.stepTicks;
    rig.Tick();
    if (stepTicks != 1) continue;  // this tick did not run a step
    const int pos = game.ownPlayers[0].ballPos;
    // Takes the audio of this tick less its first 400 values, which are 200 stereo frames. The
    // offset must stay even, or left and right would change places, and a tick must render more
    // than 400 values.
    const std::vector<int16_t> window(rig.audio.begin() + static_cast<long>(before) + 400, rig.audio.end());
    // Left level minus right level in decibels: above zero the ball is louder on the left, which
    // belongs to a negative ballPos.
    const double diff = testkit::ChannelDb(window, 0) - testkit::ChannelDb(window, 1);
    if (pos < -5000 || pos > 5000) break;  // swept out of reach
    // Positions between the centre and 3000 on either side are not measured, as the difference
    // there may be too small for the 3 dB limit.
    if (pos <= -3000) {
      EXPECT_GT(diff, 3.0) << pos;
      sawLeft = true;
    } else if (pos >= 3000) {
      EXPECT_LT(diff, -3.0) << pos;
      sawRight = true;
    } else if (pos == 0) {
      EXPECT_NEAR(diff, 0.0, 0.5);
      sawCentre = true;
    }
  }
  // The checks in the loop run only at the positions the ball reaches, so a sweep that missed one
  // side or the centre would otherwise pass unnoticed.
  EXPECT_TRUE(sawLeft && sawRight && sawCentre) << "side " << side;
}

}  // namespace
