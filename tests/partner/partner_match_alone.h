#pragma once
// A networked match on one game, on virtual time, with nobody at the other end of the link:
// the partner's messages are handed to the link's dispatch, what this side sends is read
// from the trace.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/partner/partner_match.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "tests/match/match_rig.h"

namespace partnerrig {

class PartnerMatchAlone : public ::testing::Test {
 protected:
  // A networked match on this side alone, the kick-off phrase over.
  void Start(bool host, const std::string& partner) {
    matchtest::RigOptions o;
    o.startMatch = false;
    rig.reset();  // the last one releases its sounds before the next resets the game
    rig = std::make_unique<matchtest::MatchRig>(o);
    for (const MatchSoundEntry& e : PartnerMatchSoundEntries()) rig->dir.WriteSound(e.name, 100);
    game.difficulty = 1;
    game.isHost = host ? 1 : 0;
    game.partnerLogin = partner;
    ASSERT_TRUE(PartnerMatchStart());
    SwitchScreen(SCREEN_PARTNER_MATCH);
    game.tickEnabled = 1;
    ASSERT_TRUE(rig->TickUntil([] { return game.kickoffPending == 0; }));
  }
  // The texts sent on the control channel since from, each followed by a space.
  std::string ControlSent(std::size_t from) const {
    std::string sent;
    for (std::size_t i = from; i < rig->lines.size(); ++i)
      if (rig->lines[i].ev == "send" && rig->lines[i].Str("channel") == "control")
        sent += rig->lines[i].Str("text") + " ";
    return sent;
  }
  std::string Path(const std::string& relative) const { return rig->dir.path() + relative; }

  std::unique_ptr<matchtest::MatchRig> rig;
};

}  // namespace partnerrig
