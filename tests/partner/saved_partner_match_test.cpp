// The saved partner match on one game, on virtual time, with nobody at the other end of
// the link (what it sends is read from the trace): the record in "from", the host's
// checks of a transfer, and the guest's F3 with either answer. Two games together:
// partner_match_test.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/match/match.h"
#include "game/partner/partner_match.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/partner/peer_link.h"
#include "game/screens/saved_game_format.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "tests/match/match_rig.h"
#include "tests/partner/partner_match_alone.h"
#include "tests/support/read_all.h"

namespace {

// The guest's 5 had the ball, 2:1 for the guest at 12:30 of the second half.
const std::vector<std::string> kGood = {"3", "5", "2", "1", "20", "12", "30", "2", "8", "7", "900", "4", "-500", "6"};

// Joins the fields with a bar after each, the last one included. The list is taken by value, so
// replacing a field leaves kGood as it was. An empty value means no replacement, so this cannot be
// used to blank a field.
std::string Fields(std::vector<std::string> fields, std::size_t index = 0, const std::string& value = {}) {
  if (!value.empty()) fields[index] = value;
  std::string text;
  for (const std::string& f : fields) text += f + "|";
  return text;
}

// Turns field text into the bytes of a record file by decoding and encoding it with the game's own
// functions. The kind selects the checks, so a record of the other kind must name its own. It uses
// EXPECT because GoogleTest's ASSERT macros need a function that returns void.
std::vector<uint8_t> RecordBytes(const std::string& fields, SavedRecordKind kind = SavedRecordKind::Partner) {
  SavedMatch m;
  EXPECT_TRUE(DecodeSavedMatchFields(fields, m, kind)) << fields;
  std::array<uint8_t, kSavedGameBytes> bytes{};
  EXPECT_TRUE(EncodeSavedMatch(m, bytes));
  return {bytes.begin(), bytes.end()};
}

using SavedPartnerMatch = partnerrig::PartnerMatchAlone;

// Each login gets a fresh match. The host writes nothing until the guest's "#1" arrives, and then
// only if the login can be a file name.
TEST_F(SavedPartnerMatch, SavingBeginsWithThePartnersFirstKickAndNamesTheRecordOnlyByAPossibleLogin) {
  const struct {
    const char* login;
    bool saved;
  } cases[] = {{"anna", true}, {"a1b2c3", true}, {"Anna", false}, {"annabel", false}, {"../an", false}, {"", false}};
  for (const auto& c : cases) {
    Start(true, c.login);
    PartnerDispatchRead(PartnerChannel::Ball, true, "!5,1");  // a holder change before any kick
    EXPECT_FALSE(std::filesystem::exists(Path("from"))) << c.login;
    PartnerDispatchRead(PartnerChannel::Control, true, "#1");
    // The message lifts the suspension for a refused login too; only the file is missing then.
    EXPECT_EQ(game.savingSuspended, 0) << c.login;
    const std::string record = Path("from/") + c.login + ".dat";
    EXPECT_EQ(std::filesystem::is_regular_file(record), c.saved) << c.login;
    // No file is named by a login that fails the check.
    int records = 0;
    // A directory_iterator on a folder that does not exist throws, and for a refused login the
    // folder may not be there.
    if (std::filesystem::exists(Path("from")))
      for (const auto& e : std::filesystem::directory_iterator(Path("from"))) records += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(records, c.saved ? 1 : 0) << c.login;
    // "from/" joined with "../an.dat" would land here, beside the folder.
    EXPECT_FALSE(std::filesystem::exists(Path("an.dat")));
    if (!c.saved) continue;
    PartnerDispatchRead(PartnerChannel::Ball, true, "!5,1");  // the partner's 5 takes the ball
    const std::string bytes = kvtest::ReadAll(record);
    SavedMatch m;
    ASSERT_TRUE(
        DecodeSavedMatch(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m, SavedRecordKind::Partner));
    // The record keeps the holder in the numbering of the side that saves: the guest's 5 is the
    // host's 105.
    EXPECT_EQ(m.ballHolder, 105);
    // The partner match is stored with 6 in this field; the tests below put 3 there for a match
    // against the computer.
    EXPECT_EQ(m.difficulty, 6);
    EXPECT_EQ(m.clockMinutes, game.clockMinutes);
  }
}

// One failed write sets saveLocked, and play continues without further saves.
TEST_F(SavedPartnerMatch, ARecordThatCannotBeWrittenStopsTheSavingOfThisMatch) {
  Start(true, "anna");
  // A plain file of that name makes it impossible to create "from/anna.dat".
  rig->dir.WriteText("from", "a file where the folder should be");
  PartnerDispatchRead(PartnerChannel::Control, true, "#1");
  EXPECT_EQ(game.saveLocked, 1);
  // With the obstacle gone a write could succeed again, so the missing folder at the end is due to
  // the lock and not to the file.
  std::filesystem::remove(Path("from"));
  PartnerDispatchRead(PartnerChannel::Ball, true, "!5,1");
  EXPECT_EQ(game.ballHolder, 105) << "the match goes on";
  EXPECT_FALSE(std::filesystem::exists(Path("from"))) << "no later save in this match";
}

// The whole transfer is checked before any of it is applied, so a refused one must leave score,
// clock, half and crowd volume as they were.
TEST_F(SavedPartnerMatch, TheHostAdoptsAGoodTransferTheOtherWayRoundAndRefusesABadOneWithoutChange) {
  // Each refused row departs from the good one in one place: Fields(kGood, 6, "60"), for example,
  // turns 12:30 into 12:60.
  const struct {
    const char* what;
    std::string text;
    bool applies;
  } cases[] = {
      {"the guest's record", "#2|" + Fields(kGood), true},
      {"a field missing", "#2|" + Fields({kGood.begin(), kGood.end() - 1}), false},
      {"text after the last field", "#2|" + Fields(kGood) + "6|", false},
      {"no bar after the lead", "#2" + Fields(kGood), false},
      {"a field that is no number", "#2|" + Fields(kGood, 6, "3x"), false},
      {"a field too long for its ten bytes", "#2|" + Fields(kGood, 10, "-123456789"), false},
      {"seconds out of range", "#2|" + Fields(kGood, 6, "60"), false},
      {"a holder who is nobody", "#2|" + Fields(kGood, 1, "50"), false},
      {"a record of the match against the computer", "#2|" + Fields(kGood, 13, "3"), false},
  };
  for (const auto& c : cases) {
    Start(true, "bert");
    PartnerDispatchRead(PartnerChannel::Ball, true, "!1,0");  // the guest's kick-off: our 101
    const int32_t crowdVolume = game.crowdVolume;
    // Taken after the kick-off message, so that only what the transfer causes is looked at.
    const std::size_t mark = rig->Mark();
    PartnerDispatchRead(PartnerChannel::Control, true, c.text);
    // The guest waits for this answer: "#3" lets him keep the loaded match and "#4" makes him go
    // back. ControlSent puts a blank after each message.
    EXPECT_EQ(ControlSent(mark), c.applies ? "#3 " : "#4 ") << c.what;
    EXPECT_TRUE(rig->Heard(mark, c.applies ? "level2\\game_loaded.vgz" : "menu\\cant_load_game.vgz")) << c.what;
    EXPECT_EQ(game.loadInProgress, 0) << c.what;
    EXPECT_EQ(game.screen, SCREEN_PARTNER_MATCH) << c.what;
    EXPECT_EQ(game.tickEnabled, 1) << c.what;
    // The record names the guest's 5, but the ball is with his 1 after loading as well as after a
    // refusal, which is 101 on this side.
    EXPECT_EQ(game.ballHolder, 101) << c.what;
    // The record counts from the guest's side, 2:1 for him, so the host has 1 and his opponent 2.
    EXPECT_EQ(game.goalsPlayer, c.applies ? 1 : 0) << c.what;
    EXPECT_EQ(game.goalsComputer, c.applies ? 2 : 0) << c.what;
    // 20 is the clock of the new match, and 12 comes from the record.
    EXPECT_EQ(game.clockMinutes, c.applies ? 12 : 20) << c.what;
    EXPECT_EQ(game.half, c.applies ? 2 : 1) << c.what;
    EXPECT_EQ(game.crowdVolume, c.applies ? -500 : crowdVolume) << c.what;
  }
  // A transfer that comes while one is being applied is ignored.
  Start(true, "bert");
  // Set by hand to put the game in the middle of a load.
  game.loadInProgress = 1;
  const std::size_t mark = rig->Mark();
  PartnerDispatchRead(PartnerChannel::Control, true, "#2|" + Fields(kGood));
  // Not even a "#4" goes out; the transfer is dropped without an answer.
  EXPECT_EQ(ControlSent(mark), "");
  EXPECT_EQ(game.goalsComputer, 0);
  // One that comes while this side is in the chat is refused, and the chat stays.
  Start(true, "bert");
  SwitchScreen(SCREEN_VOICE_CHAT);
  const std::size_t inChat = rig->Mark();
  PartnerDispatchRead(PartnerChannel::Control, true, "#2|" + Fields(kGood));
  // The refusal still has to be sent, because the guest's load stays in progress until an answer
  // comes.
  EXPECT_EQ(ControlSent(inChat), "#4 ");
  EXPECT_EQ(game.screen, SCREEN_VOICE_CHAT);
  EXPECT_EQ(game.goalsComputer, 0);
  EXPECT_EQ(game.loadInProgress, 0);
}

// The guest does not wait for the host: F3 sends the record, deletes the file and applies the
// match, and the answer then confirms it or undoes it.
TEST_F(SavedPartnerMatch, TheGuestsF3ContinuesAtOnceAndTheHostsRefusalBringsBackTheNewMatch) {
  const struct {
    const char* answer;
    const char* heard;
    bool kept;
  } cases[] = {{"#3", "level2\\game_loaded.vgz", true}, {"#4", "menu\\cant_load_game.vgz", false}};
  for (const auto& c : cases) {
    Start(false, "anna");
    rig->dir.WriteFile("from\\anna.dat", RecordBytes(Fields(kGood)));
    std::size_t mark = rig->Mark();
    rig->Key("F3");
    // The fields go out in the guest's own numbering and order; turning them round is the host's
    // work.
    EXPECT_EQ(ControlSent(mark), "#2|" + Fields(kGood) + " ");
    EXPECT_FALSE(std::filesystem::exists(Path("from/anna.dat"))) << "used up, whatever the answer";
    EXPECT_EQ(game.loadInProgress, 1);
    EXPECT_EQ(game.ballHolder, 1) << "his 5 had the ball: his 1 has it now";
    EXPECT_EQ(game.goalsPlayer, 2);
    EXPECT_EQ(game.clockMinutes, 12);
    rig->Key("F3");
    // The mark is still the one from before the first F3, so a second transfer would show up as a
    // longer text.
    EXPECT_EQ(ControlSent(mark), "#2|" + Fields(kGood) + " ") << "F3 again before the answer does nothing";
    // Moved forward so that the sound found below belongs to the answer and not to the key.
    mark = rig->Mark();
    PartnerDispatchRead(PartnerChannel::Control, false, c.answer);
    EXPECT_TRUE(rig->Heard(mark, c.heard)) << c.answer;
    EXPECT_EQ(game.loadInProgress, 0) << c.answer;
    EXPECT_EQ(game.screen, SCREEN_PARTNER_MATCH) << c.answer << ": the match goes on";
    EXPECT_EQ(game.tickEnabled, 1) << c.answer;
    // On "#4" the loaded 2:1 at 12 minutes of the second half gives way to 0:0 at 20 minutes of
    // the first.
    EXPECT_EQ(game.goalsPlayer, c.kept ? 2 : 0) << c.answer;
    EXPECT_EQ(game.goalsComputer, c.kept ? 1 : 0) << c.answer;
    EXPECT_EQ(game.clockMinutes, c.kept ? 12 : 20) << c.answer;
    EXPECT_EQ(game.half, c.kept ? 2 : 1) << c.answer;
    EXPECT_EQ(game.ballHolder, 1) << c.answer << ": the holder both sides took from the ball message";
  }
}

// The guest checks his record before sending, so the host hears nothing of a bad one, and the file
// stays because it is deleted only when it is used.
TEST_F(SavedPartnerMatch, TheGuestRefusesARecordThatFailsTheChecksAndKeepsIt) {
  std::vector<uint8_t> shortRecord = RecordBytes(Fields(kGood));
  // The contents are still good; only the length is wrong, so this row tests the size check alone.
  shortRecord.pop_back();
  const struct {
    const char* what;
    // The first row is built with the Computer kind, since RecordBytes would otherwise fail on its
    // 3 before the game ever saw the file.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a record of the match against the computer", RecordBytes(Fields(kGood, 13, "3"), SavedRecordKind::Computer)},
      {"a record one byte short", shortRecord},
  };
  for (const auto& c : cases) {
    Start(false, "anna");
    rig->dir.WriteFile("from\\anna.dat", c.bytes);
    const std::size_t mark = rig->Mark();
    rig->Key("F3");
    EXPECT_TRUE(rig->Heard(mark, "menu\\cant_load_game.vgz")) << c.what;
    EXPECT_EQ(ControlSent(mark), "") << c.what;
    EXPECT_EQ(game.loadInProgress, 0) << c.what;
    EXPECT_EQ(game.goalsPlayer, 0) << c.what;
    EXPECT_EQ(game.clockMinutes, 20) << c.what;
    EXPECT_TRUE(std::filesystem::exists(Path("from/anna.dat"))) << c.what;
  }
}

}  // namespace
