// The waiting list when the service sends more players than it has room for: Up from
// the first entry still reaches the return position, announced as such.
#include <gtest/gtest.h>

#include <string>

#include "game/partner/partner.h"
#include "game/partner/service_replies.h"
#include "game/shell/game_state.h"
#include "platform/keys.h"

namespace {

TEST(PartnerList, FullListKeepsItsReturnPosition) {
  std::string many = "0|";
  for (int i = 0; i < kPartnerListRoom + 50; ++i) many += "p" + std::to_string(i) + "^F^L|";
  game.partnerCount = ParseShowReply(many, game.partnerList);
  ASSERT_EQ(game.partnerCount, kPartnerListRoom);
  game.partnerIndex = 0;

  PartnerSelectKey(kKeyUp, 0, 0);
  EXPECT_EQ(game.partnerIndex, game.partnerCount) << "Up from the first entry is the return position";
  EXPECT_EQ(game.announcePending, 0) << "the return position has no login to spell";
  PartnerSelectKey(kKeyDown, 0, 0);
  EXPECT_EQ(game.partnerIndex, 0);
  EXPECT_EQ(game.announcePending, 1) << "the first entry's login is spelled";
}

}  // namespace
