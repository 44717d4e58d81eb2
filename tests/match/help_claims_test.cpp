// What the help pages, the lessons and the README teach, played through the match: which
// passes reach a team-mate, how few Control kicks a field player has, the throw-in taken
// with Control, the restart ball that waits in the centre, the goalkeeper's clearances,
// falling, where the opponents' ball is heard, and what the crowd keys change. Each case
// is played twice: with the default keys, and with every key of the match moved to
// another key in keys.ini (most of them to a key another move has freed).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/key_bindings.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::Idle;
using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

// Every default key of the match moves five places on along its list, and the five last
// onto keys the match never had: each key pressed does what another key did.
std::vector<std::pair<std::string, std::string>> EveryMatchKeyMoved() {
  std::vector<std::string> chain;
  for (BoundKey k : KeySectionDefaults(KeySection::kMatch)) chain.push_back(BoundKeyName(k));
  for (const char* spare : {"G", "H", "J", "K", "L"}) chain.emplace_back(spare);
  std::vector<std::pair<std::string, std::string>> moves;
  for (std::size_t i = 0; i + 5 < chain.size(); ++i) moves.emplace_back(chain[i], chain[i + 5]);
  return moves;
}

class HelpClaims : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) matchtest::PlayWithMovedKeys(EveryMatchKeyMoved());
  }
  void TearDown() override { matchtest::PlayWithMovedKeys({}); }
};

INSTANTIATE_TEST_SUITE_P(Keys, HelpClaims, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Moved" : "Default"; });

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

TEST_P(HelpClaims, WhichPassesReachATeamMate) {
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

TEST_P(HelpClaims, AFieldPlayersFirstOrSecondControlKickIsAPenalty) {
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

TEST_P(HelpClaims, AThrowInWithControlIsAllowedEvenWithNoControlKickLeft) {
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

TEST_P(HelpClaims, TheRestartBallWaitsInTheCentreForTwentySeconds) {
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

TEST_P(HelpClaims, TheGoalkeepersClearances) {
  // Topic 11: the chime's place decides the key; the centre needs Up for the long kick.
  constexpr int kOwnGoal = -1;
  const struct {
    int chime;        // 1 centre, 2 right, 8 left
    const char* key;  // what the goalkeeper presses
    bool right, up;   // the right-hand key; Up held
    int ballPos;      // where the ball is when he kicks
    int lands;        // the new holder, or kOwnGoal
  } cases[] = {
      {1, "Space", false, true, 0, 4},            // centre, Up held: the long kick to your 4
      {1, "Space", false, false, 0, 109},         // centre without Up: their 9 in front of your goal
      {2, "Ctrl", false, false, 0, 2},            // right: left Control, to your 2
      {8, "Ctrl", true, false, 0, 1},             // left: right Control, to your 1
      {2, "Space", false, false, 0, kOwnGoal},    // the wrong key is the wrong way
      {8, "Ctrl", false, false, 0, kOwnGoal},     // the wrong Control key
      {2, "Ctrl", false, false, 3000, kOwnGoal},  // off the centre
      {1, "Space", false, true, -3000, kOwnGoal},
  };
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    GiveBall(kOwnKeeper, false);
    rig.Key("Enter");
    game.directionCode = c.chime;
    game.ownPlayers[kOwnKeeper - 1].ballPos = c.ballPos;
    const int conceded = game.goalsComputer;
    if (c.up) rig.Down("Up");
    rig.Key(c.key, c.right);
    if (c.up) rig.Up("Up");
    const std::string what = std::string(c.key) + (c.right ? " right" : "") + (c.up ? " with Up" : "") + ", chime " +
                             std::to_string(c.chime) + ", ball at " + std::to_string(c.ballPos);
    if (c.lands == kOwnGoal) {
      EXPECT_EQ(game.goalsComputer, conceded + 1) << what;
    } else {
      EXPECT_EQ(game.goalsComputer, conceded) << what;
      EXPECT_EQ(game.ballHolder, c.lands) << what;
    }
  }
}

TEST_P(HelpClaims, ABallThatCrossesTheGoalkeeperWithoutAKickIsAnOwnGoal) {
  MatchRig rig;
  rig.KickOff();
  GiveBall(kOwnKeeper, true);
  rig.Key("Enter");
  ASSERT_TRUE(rig.TickUntil([] { return game.goalsComputer == 1; }, 400));
}

TEST_P(HelpClaims, AFallenPlayersBallCrossesOnceThenGoesAstray) {
  // Topic 12 and the fall lesson: while he is down Space does nothing, the ball rolls on
  // across once, never back, and then reaches no team-mate of his.
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    RigOptions o;
    o.seed = seed;
    MatchRig rig(o);
    rig.KickOff();
    GiveBall(4, true);
    rig.Key("4");
    game.fallCountdown = 0;
    ASSERT_TRUE(rig.TickUntil([] { return game.ownPlayers[3].fallen != 0; }, 20));
    const OwnPlayer& p = game.ownPlayers[3];
    int last = p.ballPos, direction = 0;
    while (game.ballHolder == 4 && !game.outEvent.active) {
      rig.Key("Space");
      ASSERT_EQ(game.ballHolder, 4) << "no kick while he is down";
      rig.Tick(2);
      if (game.ballHolder != 4) break;
      const int step = p.ballPos > last ? 1 : (p.ballPos < last ? -1 : 0);
      if (step != 0 && direction == 0) direction = step;
      EXPECT_TRUE(step == 0 || step == direction) << "the ball went back, seed " << seed;
      last = p.ballPos;
    }
    EXPECT_TRUE(game.outEvent.active || !IsOwnId(game.ballHolder)) << "seed " << seed << ": " << game.ballHolder;
  }
}

TEST_P(HelpClaims, TheFallCountRunsOverTheWholeMatch) {
  // Topic 12 and the fall lesson: the count is not drawn again when the ball changes
  // hands, so a player can fall right after he gets the ball.
  MatchRig rig;
  rig.KickOff();
  GiveBall(4, true);
  rig.Key("4");
  rig.Tick(10);
  const int32_t left = game.fallCountdown;
  GiveBall(101, true);
  rig.Tick(4);
  GiveBall(5, true);
  rig.Key("5");
  EXPECT_EQ(game.fallCountdown, left) << "the count goes on where it stood";
  game.fallCountdown = 1;
  ASSERT_TRUE(rig.TickUntil([] { return game.ownPlayers[4].fallen != 0; }, 10)) << "the new holder falls at once";
}

TEST_P(HelpClaims, WhereTheOpponentsBallIsHeard) {
  // Topic 3: left or right by column, in the middle in the player's own column, in front
  // of him or behind him. Your 4 stands in row 3, column 3.
  const struct {
    int holder;
    int pan;
  } cases[] = {{104, 0}, {109, 0}, {107, -2000}, {105, -2000}, {106, 2000}, {103, 2000}};
  for (const auto& c : cases) {
    MatchRig rig;
    rig.KickOff();
    GiveBall(4, false);
    rig.Key("4");
    const std::size_t mark = rig.Mark();
    GiveBall(c.holder, true);
    EXPECT_EQ(game.ballPan, c.pan) << "their " << c.holder - 100;
    const int loop = rig.IndexOf(mark, "loop", L1("ball"));
    ASSERT_GE(loop, 0);
    EXPECT_EQ(rig.lines[static_cast<std::size_t>(loop)].Int("pan"), c.pan) << "their " << c.holder - 100;
  }
}

TEST_P(HelpClaims, TheCrowdKeysMoveTheCrowdAndLeaveThePlayersOwnSounds) {
  // Topic 15 and the README: the crowd starts at its loudest (Page Up changes nothing);
  // Page Down lowers the crowd beds and the shouts from the stands; Page Up brings them
  // back no higher than the loudest. The steps, breathing and runs around the player are
  // his own and keep their level. The next match starts its crowd at the loudest again,
  // while the shouts keep the level.
  MatchRig rig;
  rig.KickOff();
  rig.Key("PageUp");
  EXPECT_EQ(game.crowdVolume, 0);
  std::size_t mark = rig.Mark();
  rig.Key("PageDown");
  EXPECT_EQ(game.crowdVolume, -100);
  for (const char* bed : {"bgrn1", "back"}) {
    const int at = rig.IndexOf(mark, "resume", L1(bed));
    ASSERT_GE(at, 0) << bed;
    EXPECT_EQ(rig.lines[static_cast<std::size_t>(at)].Int("vol"), -100) << bed;
  }
  auto heardAt = [&](std::size_t from, std::string_view part, int volume) {
    int n = 0;
    for (std::size_t i = from; i < rig.lines.size(); ++i) {
      const testkit::TraceLine& l = rig.lines[i];
      if ((l.ev == "loop" || l.ev == "play") && l.Str("name").find(part) != std::string::npos) {
        EXPECT_EQ(l.Int("vol"), volume) << l.Str("name");
        ++n;
      }
    }
    return n;
  };
  auto ownSounds = [&](std::size_t from) {
    return heardAt(from, "\\stp", 0) + heardAt(from, "\\br", 0) + heardAt(from, "\\run", 0);
  };
  mark = rig.Mark();
  GiveBall(4, true);  // the player's own: steps, breathing and runs around him
  rig.Key("4");
  EXPECT_GE(ownSounds(mark), 2);
  mark = rig.Mark();
  rig.Tick(160);
  EXPECT_GE(heardAt(mark, "\\e", -100), 2) << "shouts from the stands";
  rig.Key("Esc");
  mark = rig.Mark();
  ASSERT_TRUE(rig.Start(1));
  const int crowd = rig.IndexOf(mark, "loop", L1("bgrn1"));
  ASSERT_GE(crowd, 0);
  EXPECT_EQ(rig.lines[static_cast<std::size_t>(crowd)].Int("vol"), 0) << "the next match's crowd";
  rig.KickOff();
  mark = rig.Mark();
  GiveBall(4, true);
  rig.Key("4");
  EXPECT_GE(ownSounds(mark), 2) << "the next match's steps";
  for (int i = 0; i < 5; ++i) rig.Key("PageUp");
  EXPECT_EQ(game.crowdVolume, 0);
}

}  // namespace
