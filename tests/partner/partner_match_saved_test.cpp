// The networked match saves itself on both computers from the first kick, and the
// guest's F3 continues the saved match on both sides when the same two players meet
// again: two headless drivers and the real kickvox-service.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "game/screens/saved_game_format.h"
#include "tests/support/read_all.h"

#include "tests/partner/partner_match_fixture.h"

namespace {

using namespace partnerrig;

// The record a side keeps against its partner in "from"; false when it is missing or
// fails the checks.
bool SavedRecord(const Player& p, const std::string& partner, SavedMatch& m) {
  const std::string bytes = kvtest::ReadAll(p.dir.path() + "from/" + partner + ".dat");
  return DecodeSavedMatch(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m, SavedRecordKind::Partner);
}

void WriteRecord(const Player& p, const std::string& partner, const SavedMatch& m) {
  std::array<uint8_t, kSavedGameBytes> bytes;
  ASSERT_TRUE(EncodeSavedMatch(m, bytes));
  p.dir.WriteFile("from\\" + partner + ".dat", {bytes.begin(), bytes.end()});
}

// The first kick starts the saving on both sides, each from its own point of view;
// when the same two players meet again, the guest's F3 continues the saved match on both.
TEST_F(PartnerMatch, AMatchSavedFromTheFirstKickIsContinuedOnBothSidesWithTheGuestsF3) {
  installation = "saved";  // the same computers next time
  Start();
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Last(*p, "savingSuspended"), 1);
    EXPECT_FALSE(std::filesystem::exists(p->dir.path() + "from")) << "nothing saved before the first kick";
  }
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  const std::size_t kick = kicker.Mark();
  const std::size_t heard = other.Mark();
  Keys(kicker, "key 1\nkey Space");  // short forward: to the partner's 7
  const testkit::TraceLine* first = OnChannel(kicker, "send", "control", kick);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Str("text"), "#1");
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 7 && Last(other, "savingSuspended") == 0; }))
      << other.Dump();
  EXPECT_TRUE(other.Has("recv", "#1", heard));
  EXPECT_FALSE(other.Has("send", "#1", heard)) << "only the side that kicked sends it";
  SavedMatch annaSaw, bertSaw;
  ASSERT_TRUE(SavedRecord(*anna, "bert", annaSaw)) << "the folder is made when missing";
  ASSERT_TRUE(SavedRecord(*bert, "anna", bertSaw));
  const SavedMatch& kickerSaw = annaKicks ? annaSaw : bertSaw;
  const SavedMatch& otherSaw = annaKicks ? bertSaw : annaSaw;
  EXPECT_EQ(kickerSaw.ballHolder, 107);
  EXPECT_EQ(otherSaw.ballHolder, 7);
  for (const SavedMatch* m : {&annaSaw, &bertSaw}) {
    EXPECT_EQ(m->half, 1);
    EXPECT_EQ(m->matchMinutes, 20);
    EXPECT_EQ(m->difficulty, 6);
  }

  // Bert's record as he finds it next time, further on: 2:1 for him at 12:30 of the
  // second half, his player 5 on the ball, his player 7 selected.
  SavedMatch resumed = bertSaw;
  resumed.goalsPlayer = 2;
  resumed.goalsComputer = 1;
  resumed.clockMinutes = 12;
  resumed.clockSeconds = 30;
  resumed.half = 2;
  resumed.ballHolder = 5;
  resumed.controlledIndex = 6;
  Both({}, "key Esc");
  ASSERT_TRUE(Until([&] { return anna->Has("partner_match_left") && bert->Has("partner_match_left"); }));

  Start();  // the same two logins on the same computers
  WriteRecord(*bert, "anna", resumed);
  std::size_t a = anna->Mark();
  std::size_t b = bert->Mark();
  Keys(*bert, "key F3\nkey F3");  // the second F3 comes while the first waits for its answer
  EXPECT_EQ(Count(*bert, "send", "#2|" + SavedMatchFieldsText(resumed), b), 1) << bert->Dump(b);
  EXPECT_FALSE(bert->Has("play", "menu\\cant_load_game.vgz", b)) << "the second F3 is ignored";
  EXPECT_FALSE(std::filesystem::exists(bert->dir.path() + "from/anna.dat")) << "the loaded record is used up";
  ASSERT_TRUE(Until([&] { return Last(*bert, "loadInProgress") == 0 && Last(*anna, "ballHolder") == 101; }))
      << anna->Dump(a) << "---\n"
      << bert->Dump(b);
  EXPECT_EQ(Count(*anna, "send", "#3", a), 1);
  EXPECT_TRUE(anna->Has("play", "level2\\game_loaded.vgz", a));
  EXPECT_TRUE(bert->Has("play", "level2\\game_loaded.vgz", b));
  const struct {
    Player* p;
    int64_t goalsPlayer, goalsPartner, ballHolder;
  } sides[] = {{bert.get(), 2, 1, 1}, {anna.get(), 1, 2, 101}};
  for (const auto& s : sides) {
    EXPECT_EQ(Last(*s.p, "goalsPlayer"), s.goalsPlayer);
    EXPECT_EQ(Last(*s.p, "goalsPartner"), s.goalsPartner);
    EXPECT_EQ(Last(*s.p, "ballHolder"), s.ballHolder);
    EXPECT_EQ(Last(*s.p, "half"), 2);
    EXPECT_EQ(Last(*s.p, "clockMinutes"), 12);
    EXPECT_GE(Last(*s.p, "clockSeconds"), 20);
    EXPECT_LE(Last(*s.p, "clockSeconds"), 30);
    EXPECT_EQ(Last(*s.p, "screen"), SCREEN_PARTNER_MATCH);
    EXPECT_EQ(Last(*s.p, "tickEnabled"), 1);
    EXPECT_EQ(Last(*s.p, "savingSuspended"), 1) << "nothing is saved before this match's first kick";
  }
  EXPECT_EQ(Last(*bert, "selectedIndex"), 0) << "his team has the ball: player 1 is selected";
  EXPECT_FALSE(std::filesystem::exists(anna->dir.path() + "from"));
  EXPECT_FALSE(std::filesystem::exists(bert->dir.path() + "from/anna.dat"));

  // F3 again: no record now, and then one of a match against the computer. Each is
  // refused with the can't-load phrase, nothing is sent and the match goes on.
  SavedMatch foreign = resumed;
  foreign.difficulty = 3;
  for (const bool written : {false, true}) {
    if (written) WriteRecord(*bert, "anna", foreign);
    b = bert->Mark();
    Keys(*bert, "key F3");
    EXPECT_TRUE(bert->Has("play", "menu\\cant_load_game.vgz", b)) << written;
    EXPECT_EQ(OnChannel(*bert, "send", "control", b), nullptr) << written;
    EXPECT_EQ(Last(*bert, "goalsPlayer"), 2);
    EXPECT_EQ(Last(*bert, "loadInProgress"), 0);
    EXPECT_EQ(Last(*bert, "screen"), SCREEN_PARTNER_MATCH);
  }
  EXPECT_TRUE(std::filesystem::exists(bert->dir.path() + "from/anna.dat"))
      << "a refused record stays, as game.dat does";
}

}  // namespace
