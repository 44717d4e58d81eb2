// What the networked match does with a partner's message or a key out of turn: the answer
// to an invitation once the match is on, and Escape in a half-time break that only the
// guest can end.
#include <gtest/gtest.h>

#include <string>

#include "game/partner/peer_link.h"
#include "game/shell/game_state.h"
#include "tests/partner/partner_match_alone.h"

namespace {

using partnerrig::PartnerMatchAlone;

int Count(const matchtest::MatchRig& rig, std::string_view ev, std::string_view channel = {},
          std::string_view text = {}) {
  int n = 0;
  for (const testkit::TraceLine& l : rig.lines)
    n += l.ev == ev && (channel.empty() || l.Str("channel") == channel) && (text.empty() || l.Str("text") == text);
  return n;
}

// "1" would connect the match ports and start the match again, "2" would leave partner
// play once its phrase ended: the guest's match goes on unchanged with either.
TEST_F(PartnerMatchAlone, AnAnswerToAnInvitationInTheMatchChangesNothing) {
  for (const char* answer : {"1", "2", "1|2"}) {
    Start(false, "bert");
    game.goalsPlayer = 1;
    PartnerDispatchRead(PartnerChannel::Control, false, answer);
    rig->Tick(20);
    EXPECT_EQ(game.screen, SCREEN_PARTNER_MATCH) << answer;
    EXPECT_TRUE(PartnerMatchLive()) << answer;
    EXPECT_EQ(game.goalsPlayer, 1) << answer;
    EXPECT_EQ(game.declinePending, 0) << answer;
    EXPECT_EQ(Count(*rig, "partner_match_start"), 1) << answer;
  }
}

// The host's break ends when the guest says so; every key waits for that but Escape, which
// leaves as it does in play (the partner is told).
TEST_F(PartnerMatchAlone, EscapeLeavesTheHostsBreakAndOtherKeysWait) {
  Start(true, "bert");
  PartnerDispatchRead(PartnerChannel::Control, true, "@");
  ASSERT_EQ(game.halfOver, 1);
  for (const char* key : {"P", "F4", "Space", "1"}) {
    rig->Key(key);
    EXPECT_EQ(game.paused, 0) << key;
    EXPECT_EQ(game.screen, SCREEN_PARTNER_MATCH) << key;
  }
  rig->Key("Esc");
  EXPECT_EQ(game.screen, SCREEN_GAME_OVER);
  EXPECT_EQ(game.matchLeft, 1);
  EXPECT_EQ(Count(*rig, "send", "main", "&"), 1);
}

}  // namespace
