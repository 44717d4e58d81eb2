// Both players press keys at random for thousands of rounds, sockets served between
// ticks: whatever the order of messages, the two games agree again on who holds the ball,
// the score and the half within a few seconds of play without keys.
#include <random>
#include <sstream>

#include "tests/partner/partner_match_fixture.h"

namespace {

using namespace partnerrig;

// The keys of the match, weighted by how often a player would press them; Esc, which
// leaves, and F3/F4, which take both into other screens, are not among them.
struct WeightedKey {
  const char* script;
  int weight;
};
constexpr WeightedKey kKeys[] = {
    {"key 1", 3},     {"key 2", 3},          {"key 3", 3},
    {"key 4", 3},     {"key 5", 3},          {"key 6", 3},
    {"key 7", 3},     {"key 8", 3},          {"key 9", 4},
    {"key 0", 2},     {"key Enter", 4},      {"key Space", 14},
    {"key Ctrl", 6},  {"key Ctrl right", 6}, {"key Left", 3},
    {"key Right", 3}, {"key Down", 6},       {"down Up\nkey Space\nup Up", 4},
    {"key Up", 1},    {"key Tab", 1},        {"key Shift", 1},
    {"key A", 1},     {"key B", 1},          {"key D", 1},
    {"key Home", 2},  {"key PageDown", 1},   {"key P", 1},
};

bool SequenceActive(const testkit::TraceLine& s) {
  for (const char* field : {"outEvent", "refereeEvent", "restartEvent", "outFollow", "refereeFollow", "restartFollow"})
    if (s.Str(field).find("\"active\":1") != std::string::npos) return true;
  return s.Int("goalCelebration") != 0 || s.Int("kickoffPending") != 0;
}

const testkit::TraceLine* LastState(const Player& p) {
  for (auto it = p.lines.rbegin(); it != p.lines.rend(); ++it)
    if (it->ev == "state") return &*it;
  return nullptr;
}

class PartnerRandomKeys : public PartnerMatch, public ::testing::WithParamInterface<uint32_t> {
 protected:
  // Every ball message sent has arrived, both ways, and nothing plays on either side.
  bool Settled() {
    const testkit::TraceLine* a = LastState(*anna);
    const testkit::TraceLine* b = LastState(*bert);
    if (!a || !b || SequenceActive(*a) || SequenceActive(*b)) return false;
    if (a->Int("paused") != b->Int("paused")) return false;
    return OnChannelCount(*anna, "recv", "ball") == OnChannelCount(*bert, "send", "ball") &&
           OnChannelCount(*bert, "recv", "ball") == OnChannelCount(*anna, "send", "ball");
  }
  bool Agree() {
    const testkit::TraceLine* a = LastState(*anna);
    const testkit::TraceLine* b = LastState(*bert);
    return a->Int("ballHolder") == Mirror(b->Int("ballHolder")) && a->Int("goalsPlayer") == b->Int("goalsPartner") &&
           a->Int("goalsPartner") == b->Int("goalsPlayer") && a->Int("half") == b->Int("half") &&
           a->Int("paused") == b->Int("paused");
  }
  // What each side did last, for the report of a disagreement.
  static std::string Tail(const Player& p) {
    std::string text;
    int shown = 0;
    for (auto it = p.lines.rbegin(); it != p.lines.rend() && shown < 60; ++it) {
      if (it->ev == "state" || it->ev == "release" || it->ev == "stop") continue;
      std::string line = it->ev;
      line.append(" ").append(it->Str("name")).append(it->Str("text")).append(it->Str("channel")).append("\n");
      text.insert(0, line);
      ++shown;
    }
    return text;
  }
  std::string Disagreement() {
    std::ostringstream out;
    for (Player* p : {anna.get(), bert.get()}) {
      const testkit::TraceLine* s = LastState(*p);
      out << (p == anna.get() ? "anna" : "bert") << ": holder " << s->Int("ballHolder") << " goals "
          << s->Int("goalsPlayer") << ":" << s->Int("goalsPartner") << " half " << s->Int("half") << " paused "
          << s->Int("paused") << " actionLock " << s->Int("actionLock") << " restartPending "
          << s->Int("restartPending") << " ctrlAllowance " << s->Int("ctrlAllowance") << "\n";
    }
    return out.str();
  }
};

TEST_P(PartnerRandomKeys, BothSidesAgreeOnHolderScoreAndHalfAfterEveryBurstOfKeys) {
  seed = static_cast<int>(GetParam());
  Start();
  std::mt19937 random(GetParam());
  int total = 0;
  for (const WeightedKey& k : kKeys) total += k.weight;
  const auto pick = [&] {
    int r = static_cast<int>(random() % static_cast<unsigned>(total));
    for (const WeightedKey& k : kKeys)
      if ((r -= k.weight) < 0) return std::string(k.script);
    return std::string();
  };
  int checks = 0;
  for (int round = 0; round < 2500; ++round) {
    if (anna->Has("partner_match_left") || bert->Has("partner_match_left")) break;
    // Each side presses a key about one round in three.
    const std::string a = random() % 3 == 0 ? pick() : std::string();
    const std::string b = random() % 3 == 0 ? pick() : std::string();
    Both(a, b);
    if (round % 25 != 24) continue;
    // Hands off the keys: within a few seconds of play both games say the same.
    ASSERT_TRUE(Until([&] { return anna->Has("partner_match_left") || (Settled() && Agree()); }, 120))
        << "round " << round << "\n"
        << Disagreement() << "\n"
        << Tail(*anna) << "---\n"
        << Tail(*bert);
    ++checks;
  }
  EXPECT_GT(checks, 20) << "the match ended before the keys had done much";
  EXPECT_FALSE(anna->Has("partner_match_left") != bert->Has("partner_match_left"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PartnerRandomKeys, ::testing::Values(11u, 23u, 37u, 41u));

}  // namespace
