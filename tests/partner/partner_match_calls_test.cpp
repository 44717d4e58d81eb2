// The networked match's calls decided on one side and followed on the other: outs,
// offsides and corners, the fouls that give a penalty, the pass after a won tackle and
// player 9's loose ball. Each case is picked by a driver seed and checks its draw first.
#include <gtest/gtest.h>

#include <string>

#include "tests/partner/partner_match_fixture.h"

namespace {

using namespace partnerrig;

// Each way out of play, decided on one side and followed on the other. The seed fixes
// the referee's draw (offside or out); where the ball left fixes the kind of out: player
// 1's ball over the side line next to his goal line is a corner, the partner's 7's ball
// over the goal line a throw-in.
struct OutCase {
  const char* name;
  int seed;
  bool bySeven;            // the partner's 7 plays it over the goal line (cell 1503); else player 1 at 1300
  const char* call;        // the out-of-play message in force
  const char* phrases[2];  // heard on both sides after the whistle
  bool corner;
};

const OutCase kOutCases[] = {
    {"Offside", 1, false, "*11300", {"level1\\off_side.vgz", nullptr}, false},
    {"Corner", 6, false, "*21300", {"level1\\corner.vgz", nullptr}, true},
    {"ThrowIn", 5, true, "*21503", {"level1\\out.vgz", "level1\\throw_in.vgz"}, false},
};

class PartnerMatchOut : public PartnerMatch, public ::testing::WithParamInterface<OutCase> {};

TEST_P(PartnerMatchOut, IsCalledAndFollowedAndTheOtherTeamRestarts) {
  const OutCase& c = GetParam();
  seed = c.seed;
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  Player& decider = c.bySeven ? other : kicker;
  Player& follower = c.bySeven ? kicker : other;
  if (c.bySeven) {
    Keys(kicker, "key 1\nkey Space");  // short forward: to the partner's 7
    ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 7; }));
  }
  const std::size_t d = decider.Mark();
  const std::size_t f = follower.Mark();
  if (c.bySeven) {
    Keys(other, "key 7\nkey Right");
    ASSERT_TRUE(AtCentre(other, 7, "down Up\nkey Space\nup Up"));  // long, up and right
  } else {
    Keys(kicker, "key 1\nkey Left\ndown Up\nkey Space\nup Up");  // long, up and left
  }
  const testkit::TraceLine* call = OnChannel(decider, "send", "event", d);
  ASSERT_NE(call, nullptr) << decider.Dump(d);
  ASSERT_EQ(call->Str("text"), c.call) << "the seed no longer gives this draw: pick another";
  ASSERT_TRUE(Until(
      [&] {
        return OnChannel(decider, "send", "ball", d) != nullptr && Last(decider, "ballHolder") > 100 &&
               Last(follower, "ballHolder") == Mirror(Last(decider, "ballHolder")) &&
               (c.corner ? follower.Has("play", "level1\\corner.vgz", f)
                         : follower.Has("playwait", "level1\\w_continue.vgz", f));
      },
      400))
      << decider.Dump(d) << "---\n"
      << follower.Dump(f);
  for (int i = 0; i < 10; ++i) Both();  // the follow sequence ends
  EXPECT_TRUE(follower.Has("recv", c.call, f));
  for (Player* p : {&decider, &follower}) {
    const std::size_t from = p == &decider ? d : f;
    EXPECT_TRUE(p->Has("play", "level1\\whistle2.vgz", from));
    for (const char* phrase :
         {"level1\\off_side.vgz", "level1\\corner.vgz", "level1\\out.vgz", "level1\\throw_in.vgz"}) {
      const bool expected = (c.phrases[0] && std::string(c.phrases[0]) == phrase) ||
                            (c.phrases[1] && std::string(c.phrases[1]) == phrase);
      EXPECT_EQ(p->Has("play", phrase, from), expected) << phrase << (p == &decider ? " (decider)" : " (follower)");
    }
  }
  if (c.corner) {
    EXPECT_EQ(Last(decider, "ballHolder"), 110) << "the corner goes to the partner's 10";
    EXPECT_FALSE(follower.Has("playwait", "level1\\w_continue.vgz", f)) << "the corner taker needs no Ctrl";
    EXPECT_EQ(Last(follower, "throwInPending"), 0);
    return;
  }
  EXPECT_TRUE(decider.Has("playwait", "level1\\r_continue.vgz", d));
  EXPECT_EQ(Last(follower, "throwInPending"), 1) << "the follower's team restarts, with Ctrl";
  EXPECT_EQ(Last(decider, "throwInPending"), 0);
  // Taken with Ctrl as it must be: the ball moves on, no free kick, no Ctrl allowance spent.
  const int64_t taker = Last(follower, "ballHolder");
  const int64_t allowance = Last(follower, "ctrlAllowance");
  const std::size_t t = follower.Mark();
  Keys(follower, "key " + std::to_string(taker % 10) + "\nkey Ctrl");
  EXPECT_TRUE(OnChannel(follower, "send", "ball", t) || OnChannel(follower, "send", "event", t)) << follower.Dump(t);
  for (const char* foul : {"&4", "&6"}) EXPECT_FALSE(follower.Has("send", foul, t)) << foul;
  EXPECT_EQ(Last(follower, "throwInPending"), 0);
  EXPECT_EQ(Last(follower, "ctrlAllowance"), allowance);
}

INSTANTIATE_TEST_SUITE_P(EachWay, PartnerMatchOut, ::testing::ValuesIn(kOutCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The fouls besides the tackle that give the partner a penalty: a Ctrl kick with no
// allowance left (the seed gives the side that kicks off none) and the catch that uses
// up the goalkeeper's count (3 to 5 catches are allowed). Until the ball comes back the
// fouling side takes only the restarts; the partner's 9's shot is one.
struct PenaltyCase {
  const char* name;
  int seed;
  bool byCatch;
  const char* call;
};

const PenaltyCase kPenaltyCases[] = {
    {"CtrlWithoutAllowance", 11, false, "&6"},
    {"OneCatchTooMany", 1, true, "&5"},
};

class PartnerMatchPenalty : public PartnerMatch, public ::testing::WithParamInterface<PenaltyCase> {};

TEST_P(PartnerMatchPenalty, GivesThePartnersNineTheBallOnBothSides) {
  const PenaltyCase& c = GetParam();
  seed = c.seed;
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& us = Side(annaKicks);
  Player& them = Side(!annaKicks);
  std::size_t u = us.Mark();
  std::size_t w = them.Mark();
  if (!c.byCatch) {
    ASSERT_EQ(Last(us, "ctrlAllowance"), 0) << "the seed no longer leaves no Ctrl kick: pick another";
    Keys(us, "key 1\nkey Ctrl");
    EXPECT_EQ(Last(us, "ctrlAllowance"), -1);
  } else {
    // The partner's 9 gets the ball: after player 1's pass to the partner's 7 a foul
    // tackle by 8 gives him a penalty; after a goal kick the goalkeeper's kick forward
    // reaches him, or goes into the own goal when the cue names another way, and the
    // partner's kick-off is then tackled the same way. The goalkeeper catches each time.
    Keys(us, "key 1\nkey Space");
    ASSERT_TRUE(Until([&] { return Holds(us, them, 107); }));
    ASSERT_EQ(PressUntilSent(us, "key 8\nkey Space", {"&1"}), "&1");
    int catches = 0;
    for (;; ++catches) {
      ASSERT_LT(catches, 6) << "at most five catches are allowed";
      ASSERT_TRUE(Until([&] { return Holds(us, them, 109); })) << us.Dump(u) << "---\n" << them.Dump(w);
      const int64_t left = Last(us, "catchCountdown");
      u = us.Mark();
      w = them.Mark();
      const std::string caught = PressUntilSent(us, "key Enter\nkey Down", {"@1", "&5"});
      ASSERT_FALSE(caught.empty()) << us.Dump(u);
      ASSERT_EQ(caught == "&5", left == 0) << left;
      if (caught == "&5") break;
      ASSERT_TRUE(Until([&] { return Holds(us, them, 11); })) << "the goal kick";
      const std::string kicked = PressUntilSent(us, "key Enter\nkey Space", {"!109,1", "^"});
      ASSERT_FALSE(kicked.empty()) << us.Dump(u);
      if (kicked == "^") {
        ASSERT_TRUE(Until([&] { return Holds(us, them, 101); })) << "the partner's kick-off";
        ASSERT_EQ(PressUntilSent(us, "key 8\nkey Space", {"&1"}), "&1");
      }
    }
    EXPECT_GE(catches, 3);
    EXPECT_EQ(Last(us, "restartPending"), 1);
    EXPECT_GE(Last(us, "catchCountdown"), 3) << "the count starts again";
    EXPECT_LE(Last(us, "catchCountdown"), 5);
  }
  EXPECT_TRUE(us.Has("send", c.call, u)) << us.Dump(u);
  ASSERT_TRUE(Until([&] { return Holds(us, them, 109) && them.Has("play", "level1\\penalty.vgz", w); }))
      << us.Dump(u) << "---\n"
      << them.Dump(w);
  for (int i = 0; i < 10; ++i) Both();  // the follow sequence ends
  EXPECT_TRUE(them.Has("recv", c.call, w));
  for (Player* p : {&us, &them})
    for (const char* phrase : {"level1\\whistle2.vgz", "level1\\penalty.vgz"})
      EXPECT_TRUE(p->Has("play", phrase, p == &us ? u : w)) << phrase;
  EXPECT_TRUE(us.Has("send", "!109,0", u));
  // The partner's 9 shoots at the goalkeeper: a restart this side takes, the foul is over.
  ASSERT_EQ(PressUntilSent(them, "key 9\nkey Space", {"!111,1"}), "!111,1") << them.Dump(w);
  ASSERT_TRUE(Until([&] { return Holds(us, them, 11); })) << us.Dump(u);
  EXPECT_EQ(Last(us, "restartPending"), 0);
  EXPECT_GE(Last(us, "ctrlAllowance"), 0) << "drawn again when the ball came back";
}

INSTANTIATE_TEST_SUITE_P(Fouls, PartnerMatchPenalty, ::testing::ValuesIn(kPenaltyCases),
                         [](const auto& p) { return std::string(p.param.name); });

// After the partner's won tackle (his 7 against player 1) player 1's pass to a team-mate
// reaches the tackler one time in three; the seed gives each way.
struct TackledPassCase {
  const char* name;
  int seed;
  bool intercepted;
};

const TackledPassCase kTackledPassCases[] = {{"ReachesTheTackler", 1, true}, {"ReachesTheTeamMate", 4, false}};

class PartnerMatchTackledPass : public PartnerMatch, public ::testing::WithParamInterface<TackledPassCase> {};

TEST_P(PartnerMatchTackledPass, GoesWhereTheDrawSaysOnBothSides) {
  const TackledPassCase& c = GetParam();
  seed = c.seed;
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& us = Side(annaKicks);
  Player& them = Side(!annaKicks);
  Keys(them, "key 7\nkey Space");
  ASSERT_TRUE(Until([&] { return Last(us, "tackleMade") == 1; })) << us.Dump();
  const Way* way = WayFromOne(Last(us, "directionCode"));
  ASSERT_NE(way, nullptr);
  const std::size_t u = us.Mark();
  Keys(us, std::string("key 1\n") + way->keys);
  const int64_t to = c.intercepted ? 107 : way->to;
  EXPECT_EQ(Last(us, "ballHolder"), to) << "the seed no longer gives this draw: pick another";
  EXPECT_TRUE(us.Has("send", "!" + std::to_string(to) + ",1", u));
  EXPECT_EQ(Last(us, "tackleMade"), 0) << "the ball changed hands";
  ASSERT_TRUE(Until([&] { return Holds(us, them, to); })) << them.Dump();
}

INSTANTIATE_TEST_SUITE_P(EachWay, PartnerMatchTackledPass, ::testing::ValuesIn(kTackledPassCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Player 9's ball that nobody kicks runs off the end of his sweep: against a partner it
// goes on in the direction of the last kick, up from player 4 to the partner's
// goalkeeper, where the computer match would send it to the right. The seed gives the
// side that kicks off pass cues to the right at player 1 and forward at player 4.
TEST_F(PartnerMatch, PlayerNinesLooseBallGoesOnInTheLastKicksDirection) {
  seed = 12;
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& us = Side(annaKicks);
  Player& them = Side(!annaKicks);
  ASSERT_EQ(Last(us, "directionCode"), 2) << "the seed no longer gives this cue: pick another";
  Keys(us, "key 1\nkey Right\nkey Space");
  ASSERT_EQ(Last(us, "ballHolder"), 4);
  ASSERT_EQ(Last(us, "directionCode"), 1) << "the seed no longer gives this cue: pick another";
  Keys(us, "key 4");
  ASSERT_TRUE(AtCentre(us, 4, "down Up\nkey Space\nup Up"));  // long, forward: to 9, who is not controlled
  ASSERT_EQ(Last(us, "ballHolder"), 9);
  const std::size_t u = us.Mark();
  const std::size_t w = them.Mark();
  ASSERT_TRUE(Until([&] { return Holds(us, them, 111); })) << us.Dump(u) << "---\n" << them.Dump(w);
  EXPECT_TRUE(us.Has("send", "!111,1", u));
  EXPECT_TRUE(them.Has("recv", "!111,1", w));
  EXPECT_FALSE(us.Has("send", "!101,1", u)) << "not to the right, as player 9's shot from the computer match";
}

}  // namespace
