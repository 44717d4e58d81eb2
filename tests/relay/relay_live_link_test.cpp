// A match between two homes over a path that goes bad, played at the pace of real play (a
// tick of each game for every 50 ms or so of wall time): a path that dies ends the match on
// both sides with the lost-connection phrase once, a short outage is ridden out, and a
// router that forgets idle connections never ends a match. KICKVOX_REAL_PATHS=long gives
// the long runs (tools/real_paths.sh): the direct layouts too, a 60 s router and an 80 s pause.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/relay/relay_play.h"
#include "tests/support/child_process.h"

namespace {

using namespace relayplay;

constexpr const char* kLost = "level2\\lost_connection.vgz";

bool LongRuns() {
  const char* v = std::getenv("KICKVOX_REAL_PATHS");
  return v != nullptr && std::string(v) == "long";
}

int LostSaid(const Player& p) {
  int n = 0;
  for (const testkit::TraceLine& l : p.lines) n += l.ev == "playwait" && l.Str("name") == kLost;
  return n;
}

class LiveLink : public RelayPlay, public ::testing::WithParamInterface<bool> {
 protected:
  // Anna waits, Bert invites her: both behind routers (relayed), or Anna on the open side
  // (reached directly). Both in the match when it returns.
  // forgetAfter: the home routers forget a connection idle that many seconds (0: they
  // keep it for days, as the kernel does), from before the games start.
  void Meet(bool relayed, int forgetAfter = 0) {
    if (!relayed && !LongRuns()) GTEST_SKIP() << "the direct layout runs with KICKVOX_REAL_PATHS=long";
    const std::string annaAt = Place("anna", relayed ? Place::Home : Place::Open, 1);
    const std::string bertAt = Place("bert", Place::Home, 2);
    if (forgetAfter > 0) {
      if (relayed) {  // else Anna sits on the open side
        ASSERT_NO_FATAL_FAILURE(Forgetful("ranna", forgetAfter));
      }
      ASSERT_NO_FATAL_FAILURE(Forgetful("rbert", forgetAfter));
    }
    anna = Join("anna", annaAt);
    bert = Join("bert", bertAt);
    both = {anna.get(), bert.get()};
    Invite(*anna, "anna", *bert, both);
    anna->Run("key Y");
    ASSERT_TRUE(Serve(both, [&] { return InMatch(*anna) && InMatch(*bert); })) << service.Log();
  }
  // Ticks both games at about the pace of the real program until done or wallMs have passed.
  bool Paced(const std::function<bool()>& done, long wallMs) {
    const long end = kvtest::NowMs() + wallMs;
    while (kvtest::NowMs() < end) {
      if (done()) return true;
      for (Player* p : both) p->Run("net 25\ntick 1");
    }
    return done();
  }
  // Bert's home router forwards nothing more (a cut line: no reset, no answer), or again.
  void Cut(bool on) {
    ASSERT_TRUE(
        on ? lab.In("rbert", "nft add table ip cut") &&
                 lab.In("rbert", "nft add chain ip cut f '{ type filter hook forward priority -10; policy drop; }'")
           : lab.In("rbert", "nft delete table ip cut"));
  }
  // The router drops what comes on a connection it has forgotten, as strict ones do.
  void Forgetful(const std::string& router, int seconds) {
    ASSERT_TRUE(
        lab.In(router, "sysctl -qw net.netfilter.nf_conntrack_tcp_timeout_established=" + std::to_string(seconds)) &&
        lab.In(router, "sysctl -qw net.netfilter.nf_conntrack_tcp_loose=0") &&
        lab.In(router, "nft add table ip strict") &&
        lab.In(router, "nft add chain ip strict f '{ type filter hook forward priority 0; }'") &&
        lab.In(router, "nft add rule ip strict f ct state invalid drop"))
        << "this kernel's connection tracking cannot be set per namespace";
  }
  bool Left(const Player& p) const { return p.Has("partner_match_left"); }

  std::unique_ptr<Player> anna, bert;
  std::vector<Player*> both;
};

// Bert's line dies for good in the middle of the match.
TEST_P(LiveLink, APathThatDiesEndsTheMatchOnBothSidesWithThePhraseOnce) {
  Meet(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  Paced([] { return false; }, 1000);
  Cut(true);
  const long cut = kvtest::NowMs();
  long annaEnded = 0, bertEnded = 0;
  Paced(
      [&] {
        if (!annaEnded && Left(*anna)) annaEnded = kvtest::NowMs() - cut;
        if (!bertEnded && Left(*bert)) bertEnded = kvtest::NowMs() - cut;
        return annaEnded && bertEnded;
      },
      60'000);
  std::printf("ended after the cut: anna %ld ms, bert %ld ms\n", annaEnded, bertEnded);
  ASSERT_TRUE(annaEnded && bertEnded) << anna->Dump() << "---\n" << bert->Dump();
  Paced([] { return false; }, 1000);
  for (Player* p : both) {
    EXPECT_EQ(LostSaid(*p), 1) << p->Dump();
    EXPECT_NE(Last(*p, "screen"), SCREEN_PARTNER_MATCH);
  }
}

// Ten seconds without a packet either way, then the line is back: the match goes on and a
// pause still reaches the other side.
TEST_P(LiveLink, ATenSecondOutageIsRiddenOut) {
  Meet(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  Cut(true);
  Paced([] { return false; }, 10'000);
  Cut(false);
  Paced([] { return false; }, 5'000);
  bert->Run("key P");
  EXPECT_TRUE(Paced([&] { return Last(*anna, "paused") == 1; }, 20'000)) << anna->Dump();
  for (Player* p : both) EXPECT_FALSE(Left(*p)) << p->Dump();
}

// Both routers forget a connection idle for a while (and drop what comes on it after):
// a long pause, then play again, and the match is still on on both sides.
TEST_P(LiveLink, ARouterThatForgetsIdleConnectionsNeverEndsAPausedMatch) {
  const int forgets = LongRuns() ? 60 : 20;
  const long pause = LongRuns() ? 80'000 : 30'000;
  Meet(GetParam(), forgets);
  if (IsSkipped() || HasFatalFailure()) return;
  anna->Run("key P");
  ASSERT_TRUE(Paced([&] { return Last(*bert, "paused") == 1; }, 10'000));
  Paced([] { return false; }, pause);
  bert->Run("key P");
  EXPECT_TRUE(Paced([&] { return Last(*anna, "paused") == 0; }, 20'000)) << anna->Dump();
  Paced([] { return false; }, 3'000);
  for (Player* p : both) {
    EXPECT_FALSE(Left(*p)) << p->Dump();
    EXPECT_EQ(Last(*p, "paused"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Homes, LiveLink, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Relayed" : "Direct"; });

}  // namespace
