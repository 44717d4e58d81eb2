// Partner play between homes: two games and the real service in network namespaces,
// home routers translating addresses in front of players. A waiting player nobody can
// reach is met through the service's relay with nothing set by either player; one the
// service reaches is met directly.
#include <string>
#include <vector>

#include "tests/relay/relay_play.h"

namespace {

using namespace relayplay;

struct Layout {
  const char* name;
  Place host, guest;
  bool relayed;
  friend void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }
};

class RelayLayouts : public RelayPlay, public ::testing::WithParamInterface<Layout> {};

// The match starts on both sides and every message of its first minutes arrives, in
// order; through the relay only when the waiting player cannot be reached.
TEST_P(RelayLayouts, TheGamesMeetWithNothingSetAndEveryMessageArrives) {
  const Layout& layout = GetParam();
  auto anna = Join("anna", Place("anna", layout.host, 1));
  auto bert = Join("bert", Place("bert", layout.guest, 2));
  const std::vector<Player*> both = {anna.get(), bert.get()};
  Invite(*anna, "anna", *bert, both);
  anna->Run("key Y");
  ASSERT_TRUE(Serve(both, [&] { return InMatch(*anna) && InMatch(*bert); })) << anna->Dump() << "---\n"
                                                                             << bert->Dump() << "---\n"
                                                                             << service.Log();
  EXPECT_EQ(Last(*anna, "isHost"), 1);
  // A pause and a resume from each side, then a while of play.
  for (Player* p : {anna.get(), bert.get(), anna.get(), bert.get()}) {
    p->Run("key P");
    (void)Serve(
        both, [] { return false; }, 20);  // play on
  }
  (void)Serve(
      both, [] { return false; }, 100);  // play on
  EveryMessageArrived(*bert, *anna);
  EveryMessageArrived(*anna, *bert);
  EXPECT_TRUE(LogHas(layout.relayed ? "login=bert chose anna (relayed)" : "login=bert chose anna\n")) << service.Log();
  EXPECT_EQ(service.Log().find("relay: pair") != std::string::npos, layout.relayed)
      << "a player with an open address plays directly";
}

INSTANTIATE_TEST_SUITE_P(Homes, RelayLayouts,
                         ::testing::Values(Layout{"HostBehindARouter", Place::Home, Place::Open, true},
                                           Layout{"GuestBehindARouter", Place::Open, Place::Home, false},
                                           Layout{"HostForwardsThePorts", Place::HomeForwarding, Place::Home, false},
                                           Layout{"BothBehindRouters", Place::Home, Place::Home, true},
                                           Layout{"HostBehindTwoRouters", Place::TwoRouters, Place::Home, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The relay goes in the middle of a match: both games end it once, without result.
TEST_F(RelayPlay, TheRelayGoingEndsTheMatchOnceOnBothSides) {
  auto anna = Join("anna", Place("anna", Place::Home, 1));
  auto bert = Join("bert", Place("bert", Place::Home, 2));
  const std::vector<Player*> both = {anna.get(), bert.get()};
  Invite(*anna, "anna", *bert, both);
  anna->Run("key Y");
  ASSERT_TRUE(Serve(both, [&] { return InMatch(*anna) && InMatch(*bert); })) << service.Log();
  service.Kill();
  ASSERT_TRUE(Serve(both, [&] { return anna->Has("partner_match_left") && bert->Has("partner_match_left"); }))
      << anna->Dump() << "---\n"
      << bert->Dump();
  (void)Serve(
      both, [] { return false; }, 20);  // play on
  for (Player* p : both) {
    int left = 0;
    for (const testkit::TraceLine& l : p->lines) left += l.ev == "partner_match_left";
    EXPECT_EQ(left, 1) << "ended once";
    EXPECT_EQ(p->lines[static_cast<std::size_t>(p->Index("partner_match_left"))].Int("outcomeCode"), 10)
        << "without result";
  }
}

// Two guests behind one address choose two relayed hosts at the same moment, and the
// hosts answer at the same moment: each match joins the right two games.
TEST_F(RelayPlay, TwoGuestsBehindOneAddressEachMeetTheirOwnHost) {
  auto anna = Join("anna", Place("anna", Place::Home, 1));
  auto carl = Join("carl", Place("carl", Place::Home, 3));
  ASSERT_TRUE(lab.Router("rhome", "o", "203.0.113.44", "", "192.168.14"));
  ASSERT_TRUE(lab.Computer("bert", "rhome", "192.168.14.2", "192.168.14.1"));
  ASSERT_TRUE(lab.Computer("dora", "rhome", "192.168.14.3", "192.168.14.1"));
  for (auto [host, login] : {std::pair{anna.get(), "anna"}, std::pair{carl.get(), "carl"}}) {
    host->EnterPartnerPlay();
    const std::string relayed = std::string("login=") + login + " relayed";
    ASSERT_TRUE(Serve({host}, [&] { return service.Log().find(relayed) != std::string::npos; })) << service.Log();
  }
  // The guests start now: a game left at its intro starts its menu elsewhere.
  auto bert = Join("bert", "bert");
  auto dora = Join("dora", "dora");
  const std::vector<Player*> all = {anna.get(), carl.get(), bert.get(), dora.get()};
  bert->EnterPartnerPlay();
  dora->EnterPartnerPlay();
  ASSERT_TRUE(Serve(all, [&] { return bert->SpelledAfterEntry() == "anna" && dora->SpelledAfterEntry() == "anna"; }))
      << bert->Dump() << "---\n"
      << dora->Dump() << "---\n"
      << service.Log();
  const std::size_t mark = dora->Mark();
  dora->Run("key Down");
  ASSERT_TRUE(Serve(all, [&] { return dora->SpelledAfterEntry(mark) == "carl"; })) << dora->Dump(mark);
  bert->Run("key Enter");
  dora->Run("key Enter");
  ASSERT_TRUE(Serve(all, [&] {
    return anna->Has("play", "level3\\question.vgz") && carl->Has("play", "level3\\question.vgz");
  })) << service.Log();
  anna->Run("key Y");
  carl->Run("key Y");
  ASSERT_TRUE(Serve(all, [&] { return InMatch(*anna) && InMatch(*bert) && InMatch(*carl) && InMatch(*dora); }))
      << anna->Dump() << "---\n"
      << carl->Dump() << "---\n"
      << service.Log();
  for (auto [p, partner] : {std::pair{anna.get(), "bert"}, std::pair{bert.get(), "anna"}, std::pair{carl.get(), "dora"},
                            std::pair{dora.get(), "carl"}}) {
    const int begin = p->Index("partner_match_begin");
    ASSERT_GE(begin, 0);
    EXPECT_EQ(p->lines[static_cast<std::size_t>(begin)].Str("partner"), partner);
  }
  EveryMessageArrived(*bert, *anna);
  EveryMessageArrived(*dora, *carl);
  EXPECT_TRUE(LogHas("answered, waits for pair")) << "the second answer took its turn\n" << service.Log();
}

}  // namespace
