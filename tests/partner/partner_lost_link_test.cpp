// A partner's game that goes without a word, at every step of partner play: the survivor
// hears the lost-connection phrase once and reaches a screen he leaves with the usual
// keys; a partner who leaves on purpose is told apart from one who is lost.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/partner/partner_match_fixture.h"

namespace {

using namespace partnerrig;

constexpr const char* kLost = "level2\\lost_connection.vgz";

enum class Phase { Question, WaitingForAnswer, Match, Pause, Chat };
struct Case {
  const char* name;
  Phase phase;
  bool killHost;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class LostPartner : public PartnerMatch, public ::testing::WithParamInterface<Case> {
 protected:
  void Reach(Phase phase) {
    switch (phase) {
      case Phase::Question:
      case Phase::WaitingForAnswer: Invite(); return;
      case Phase::Match: Start(); return;
      case Phase::Pause:
        Start();
        Both("key P");
        ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 1 && Last(*bert, "paused") == 1; }));
        return;
      case Phase::Chat:
        chatSounds = true;
        Start();
        Both("key F4");
        ASSERT_TRUE(Until([&] {
          return Last(*anna, "screen") == SCREEN_VOICE_CHAT && Last(*bert, "screen") == SCREEN_VOICE_CHAT;
        })) << anna->Dump();
        return;
    }
  }
};

TEST_P(LostPartner, TheSurvivorHearsTheLostConnectionOnceAndIsBackInTheMenus) {
  const Case& c = GetParam();
  Reach(c.phase);
  if (HasFatalFailure()) return;
  Player& killed = c.killHost ? *anna : *bert;
  Player& survivor = c.killHost ? *bert : *anna;
  const std::size_t from = survivor.Mark();
  kvtest::Kill(killed.child);
  ASSERT_TRUE(Serve({&survivor}, [&] { return survivor.Screen() == SCREEN_MAIN_MENU; })) << survivor.Dump(from);
  Serve(
      {&survivor}, [] { return false; }, 20);  // the partner's last connections end meanwhile
  EXPECT_EQ(Count(survivor, "playwait", kLost, from), 1) << survivor.Dump(from);
  EXPECT_EQ(Last(survivor, "matchPoints"), 0) << "a lost match counts nothing";
  EXPECT_TRUE(survivor.Has("relay_stop", {}, from)) << "every connection of the pair is closed";
}

INSTANTIATE_TEST_SUITE_P(
    Phases, LostPartner,
    ::testing::Values(Case{"GuestKilledWhileTheHostIsAsked", Phase::Question, false},
                      Case{"HostKilledWhileTheGuestWaitsForTheAnswer", Phase::WaitingForAnswer, true},
                      Case{"GuestKilledInTheMatch", Phase::Match, false},
                      Case{"HostKilledInTheMatch", Phase::Match, true},
                      Case{"GuestKilledInThePause", Phase::Pause, false},
                      Case{"HostKilledInTheChat", Phase::Chat, true}, Case{"GuestKilledInTheChat", Phase::Chat, false}),
    [](const auto& test) { return std::string(test.param.name); });

// A partner's game that stops while its computer still answers (a hung game): the other
// side ends the match after its silence; the stopped game, going on later, ends it too.
TEST_F(PartnerMatch, AGameThatStopsIsTakenAsLostAndHearsItWhenItGoesOn) {
  Start();
  Until([] { return false; }, 120);  // each side has had the other's beat
  ASSERT_EQ(::kill(bert->child.pid, SIGSTOP), 0);
  const std::size_t a = anna->Mark();
  const bool ended = Serve(
      {anna.get()}, [&] { return anna->Has("partner_match_left", {}, a); }, 400);
  ::kill(bert->child.pid, SIGCONT);
  ASSERT_TRUE(ended) << anna->Dump(a);
  const int lost = anna->Index("partner_lost", {}, a);
  ASSERT_GE(lost, 0);
  EXPECT_EQ(anna->lines[static_cast<std::size_t>(lost)].Str("why"), "silent");
  EXPECT_EQ(Count(*anna, "playwait", kLost, a), 1);
  const std::size_t b = bert->Mark();
  ASSERT_TRUE(Serve({bert.get()}, [&] { return bert->Has("partner_match_left", {}, b); })) << bert->Dump(b);
  Serve(
      {bert.get()}, [] { return false; }, 20);
  EXPECT_EQ(Count(*bert, "playwait", kLost), 1) << bert->Dump(b);
}

// Escape in a pause leaves the match on both sides, as in play: a partner who left on
// purpose is no lost connection.
TEST_F(PartnerMatch, EscapeInAPauseEndsTheMatchOnBothSidesWithoutTheLostPhrase) {
  Start();
  Both("key P");
  ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 1 && Last(*bert, "paused") == 1; }));
  Both({}, "key Esc");
  ASSERT_TRUE(Until([&] { return anna->Has("partner_match_left") && bert->Has("partner_match_left"); }))
      << anna->Dump();
  Until([] { return false; }, 20);
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Count(*p, "partner_match_left", {}), 1);
    EXPECT_EQ(Count(*p, "playwait", kLost), 0) << p->Dump();
    EXPECT_NE(Last(*p, "screen"), SCREEN_PARTNER_MATCH);
  }
}

// An invitation taken back (the guest's Escape), or declined with Escape (the host's), is
// said as such on the other side.
class EscapedInvitation : public PartnerPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(EscapedInvitation, IsSaidToTheOtherPlayerAsSuch) {
  const bool guestWithdraws = GetParam();
  Invite();
  Player& leaver = guestWithdraws ? *bert : *anna;
  Player& other = guestWithdraws ? *anna : *bert;
  leaver.Run("key Esc");
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return other.Screen() == SCREEN_MAIN_MENU; })) << other.Dump();
  if (guestWithdraws) EXPECT_TRUE(other.Has("playwait", "level3\\withdrawn.vgz")) << other.Dump();
  else EXPECT_TRUE(other.Has("end", "level3\\no.vgz")) << "heard to its end, not cut by the close\n" << other.Dump();
  EXPECT_FALSE(other.Has("playwait", kLost));
}

INSTANTIATE_TEST_SUITE_P(EitherSide, EscapedInvitation, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "GuestWithdraws" : "HostDeclines"; });

}  // namespace
