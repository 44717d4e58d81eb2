// The networked match between two headless drivers and the real kickvox-service: Anna
// waits in the list (the host), Bert invites her (the guest, who keeps the time). Each
// test checks both traces: what was sent and heard, and the state lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "game/screens/saved_game_format.h"
#include "tests/partner/partner_rig.h"
#include "tests/support/read_all.h"

namespace {

using namespace partnerrig;

int Count(const Player& p, std::string_view ev, std::string_view text, std::size_t from = 0) {
  int n = 0;
  for (std::size_t i = from; i < p.lines.size(); ++i)
    if (p.lines[i].ev == ev && (text.empty() || p.lines[i].Str("text") == text || p.lines[i].Str("name") == text)) ++n;
  return n;
}

// The first line of ev at or after from whose channel is channel, or null.
const testkit::TraceLine* OnChannel(const Player& p, std::string_view ev, std::string_view channel,
                                    std::size_t from = 0) {
  for (std::size_t i = from; i < p.lines.size(); ++i)
    if (p.lines[i].ev == ev && p.lines[i].Str("channel") == channel) return &p.lines[i];
  return nullptr;
}

// The ball position of own player id, from the state line's player records.
int64_t BallPos(const Player& p, int id) {
  for (auto it = p.lines.rbegin(); it != p.lines.rend(); ++it) {
    if (it->ev != "state") continue;
    const std::string players = it->Str("ownPlayers");
    const std::string key = "\"id\":" + std::to_string(id) + ",\"ballPos\":";
    const std::size_t at = players.find(key);
    if (at == std::string::npos) return -999999;
    return std::strtoll(players.c_str() + at + key.size(), nullptr, 10);
  }
  return -999999;
}

// Player 1's pass to a team-mate in the direction his pass cue names (directionCode).
struct Way {
  int64_t code;
  const char* keys;
  int64_t to;
};

const Way* WayFromOne(int64_t code) {
  static constexpr Way kWays[] = {{2, "key Right\nkey Space", 4}, {8, "key Left\nkey Space", 3},
                                  {1, "down Up\nkey Space\nup Up", 6}};
  for (const Way& w : kWays)
    if (w.code == code) return &w;
  return nullptr;
}

// The other side's number for a player: own players 1..11 are the partner's 101..111.
int64_t Mirror(int64_t id) { return id < 99 ? id + 100 : id - 100; }

class PartnerMatch : public PartnerMatchPlay {
 protected:
  // Both sides agree that own is this side's holder (own < 100) or the partner's.
  bool Holds(Player& us, Player& them, int64_t id) {
    return Last(us, "ballHolder") == id && Last(them, "ballHolder") == Mirror(id);
  }
  // Presses keys on p round after round until p has sent one of texts (keys wait while
  // a referee or restart sequence plays); the text sent, or empty when none ever was.
  std::string PressUntilSent(Player& p, const std::string& keys, std::initializer_list<const char*> texts,
                             int rounds = 200) {
    const std::size_t from = p.Mark();
    for (int i = 0; i < rounds; ++i) {
      Keys(p, keys);
      for (const char* text : texts)
        if (p.Has("send", text, from)) return text;
    }
    return {};
  }
  // Ticks both games until p's holder id has the ball within the centre window of the
  // hardest pace (-325 .. 325), then gives p the keys; false when the ball never got there.
  bool AtCentre(Player& p, int id, const std::string& script) {
    for (int i = 0; i < 200; ++i) {
      const int64_t pos = BallPos(p, id);
      if (pos > -325 && pos < 325 && Last(p, "ballHolder") == id) {
        Keys(p, script);
        return true;
      }
      Both();
    }
    return false;
  }
};

TEST_F(PartnerMatch, TheGuestTossesTheCoinAndBothKickOffWithTheSameHolder) {
  Start();
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Last(*p, "level"), 1) << "a fresh match, as after a saved game";
    EXPECT_EQ(Last(*p, "matchPoints"), 0);
    EXPECT_EQ(Last(*p, "outcomeCode"), 10);
    EXPECT_EQ(Last(*p, "difficulty"), 6);
    EXPECT_EQ(Last(*p, "matchMinutes"), 20);
    EXPECT_EQ(Last(*p, "clockMinutes"), 20);
    EXPECT_EQ(Last(*p, "half"), 1);
    EXPECT_EQ(Last(*p, "selectedIndex"), -1) << "nobody is selected at the kick-off";
    EXPECT_EQ(Last(*p, "tickEnabled"), 1);
    EXPECT_TRUE(p->Has("play", "level1\\time_1.vgz"));
  }
  EXPECT_EQ(Last(*anna, "isHost"), 1);
  EXPECT_EQ(Last(*bert, "isHost"), 0);
  const testkit::TraceLine* toss = OnChannel(*bert, "send", "ball");
  ASSERT_NE(toss, nullptr);
  EXPECT_TRUE(toss->Str("text") == "!1,0" || toss->Str("text") == "!101,0") << toss->Str("text");
  EXPECT_GE(Count(*bert, "send", toss->Str("text")), 2) << "the guest repeats it when time_1 has ended";
  EXPECT_EQ(OnChannel(*anna, "send", "ball"), nullptr) << "the host gives no kick-off";
  EXPECT_EQ(Last(*anna, "ballHolder"), Mirror(Last(*bert, "ballHolder")));
}

TEST_F(PartnerMatch, APassToThePartnerAGoalAndAPassToATeamMateReachBothSides) {
  Start();
  // The side whose player 1 kicks off passes short forward: the partner's 7 stands there.
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  ASSERT_EQ(Last(kicker, "ballHolder"), 1);
  std::size_t mark = kicker.Mark();
  std::size_t otherMark = other.Mark();
  Keys(kicker, "key 1\nkey Space");
  EXPECT_EQ(Last(kicker, "ballHolder"), 107);
  EXPECT_EQ(Count(kicker, "send", "!107,1", mark), 1);
  EXPECT_TRUE(kicker.Has("playwait", "level1\\w_lost.vgz", mark)) << "the kicker's team lost the ball";
  EXPECT_TRUE(kicker.Has("play", "level1\\r7.vgz", mark));
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 7; })) << other.Dump(otherMark);
  EXPECT_EQ(Count(other, "recv", "!107,1", otherMark), 1);
  EXPECT_TRUE(other.Has("play", "level1\\w7.vgz", otherMark));

  // The partner's 7 shoots long forward at the centre of his sweep: the kicker's
  // goalkeeper gets the ball nobody controls there, and it runs past him.
  Keys(other, "key 7");
  ASSERT_TRUE(AtCentre(other, 7, "down Up\nkey Space\nup Up"));
  EXPECT_TRUE(other.Has("send", "!111,1", otherMark)) << other.Dump(otherMark);
  ASSERT_TRUE(Until([&] { return Last(kicker, "goalsPartner") == 1 && Last(other, "goalsPlayer") == 1; }))
      << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  EXPECT_TRUE(kicker.Has("send", "^", mark));
  EXPECT_TRUE(kicker.Has("play", "level1\\goal2.vgz", mark));
  EXPECT_TRUE(other.Has("recv", "^", otherMark));
  EXPECT_TRUE(other.Has("play", "level1\\goal1.vgz", otherMark));
  // The side that conceded kicks off to the partner's player 1.
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 1 && Last(kicker, "ballHolder") == 101; }))
      << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  EXPECT_TRUE(kicker.Has("play", "level1\\r_continue.vgz", mark));
  EXPECT_TRUE(kicker.Has("send", "!101,0", mark));
  EXPECT_TRUE(other.Has("play", "level1\\w_continue.vgz", otherMark));
  EXPECT_EQ(Last(kicker, "goalsPlayer"), 0);
  EXPECT_EQ(Last(other, "goalsPartner"), 0);
  ASSERT_TRUE(Until([&] { return Last(other, "goalCelebration") == 0 && Last(kicker, "goalCelebration") == 0; }));

  // The scorer's 1 passes to a team-mate in the direction the pass cue names.
  const int64_t code = Last(other, "directionCode");
  const Way* way = WayFromOne(code);
  ASSERT_NE(way, nullptr) << code;
  mark = kicker.Mark();
  otherMark = other.Mark();
  Keys(other, std::string("key 1\n") + way->keys);
  EXPECT_EQ(Last(other, "ballHolder"), way->to) << other.Dump(otherMark);
  EXPECT_EQ(Count(other, "send", "!" + std::to_string(way->to) + ",1", otherMark), 1);
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == Mirror(way->to); })) << kicker.Dump(mark);
  EXPECT_TRUE(kicker.Has("play", "level1\\r" + std::to_string(way->to) + ".vgz", mark));
}

TEST_F(PartnerMatch, HomeRepeatsTheBallOnTheGuestOnlyAndNeitherF4NorF1NorF2LeavesTheMatch) {
  Start();
  std::size_t a = anna->Mark();
  std::size_t b = bert->Mark();
  Both("key Home", "key Home");
  const testkit::TraceLine* repeat = OnChannel(*bert, "send", "ball", b);
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->Str("text"), "!" + std::to_string(Last(*bert, "ballHolder")) + ",0");
  EXPECT_EQ(OnChannel(*anna, "send", "ball", a), nullptr) << "Home does nothing on the host";
  a = anna->Mark();
  b = bert->Mark();
  Both("key F4\nkey F1\nkey F2", "key F4\nkey F1\nkey F2");
  for (Player* p : {anna.get(), bert.get()}) {
    const std::size_t from = p == anna.get() ? a : b;
    EXPECT_FALSE(p->Has("send", {}, from)) << "no chat (these games have no chat sounds), no help, no save";
    EXPECT_EQ(Last(*p, "screen"), SCREEN_PARTNER_MATCH);
    EXPECT_EQ(Last(*p, "helpShown"), 0);
    EXPECT_EQ(Last(*p, "tickEnabled"), 1);
  }
}

TEST_F(PartnerMatch, EitherSidePausesAndEitherResumesBoth) {
  Start();
  const struct {
    bool annaPauses;
    bool annaResumes;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    const std::size_t a = anna->Mark();
    const std::size_t b = bert->Mark();
    if (c.annaPauses) Both("key P");
    else Both({}, "key P");
    ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 1 && Last(*bert, "paused") == 1; }));
    EXPECT_EQ(Count(Side(c.annaPauses), "send", "*1", c.annaPauses ? a : b), 1);
    for (Player* p : {anna.get(), bert.get()}) {
      EXPECT_EQ(Last(*p, "tickEnabled"), 0);
      EXPECT_TRUE(p->Has("play", "level2\\pause.vgz", p == anna.get() ? a : b));
    }
    const int64_t annaClock = Last(*anna, "clockSeconds");
    if (c.annaResumes) Both("key P");
    else Both({}, "key P");
    ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 0 && Last(*bert, "paused") == 0; }));
    EXPECT_EQ(Count(Side(c.annaResumes), "send", "*2", c.annaResumes ? a : b), 1);
    for (Player* p : {anna.get(), bert.get()}) EXPECT_EQ(Last(*p, "tickEnabled"), 1);
    EXPECT_EQ(Last(*anna, "screen"), SCREEN_PARTNER_MATCH);
    (void)annaClock;
  }
}

TEST_F(PartnerMatch, ACorrectTackleIsHeardByThePartnerAFoulTackleGivesHimAPenaltyAndTheKeeperCatches) {
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  Keys(kicker, "key 1\nkey Space");  // short forward: to the partner's 7
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 7; }));
  // Player 1 against the partner's 7, the player right above him: a correct tackle.
  std::size_t mark = kicker.Mark();
  std::size_t otherMark = other.Mark();
  Keys(kicker, "key Space");
  const testkit::TraceLine* tackle = OnChannel(kicker, "send", "announce", mark);
  ASSERT_NE(tackle, nullptr);
  EXPECT_EQ(tackle->Str("text"), "#");
  EXPECT_EQ(Last(kicker, "tackleMade"), 0) << "the tackle is the partner's to hear";
  ASSERT_TRUE(Until([&] { return Last(other, "tackleMade") == 1; })) << other.Dump(otherMark);
  // Player 2 against the same 7: a foul, a penalty for the partner.
  mark = kicker.Mark();
  otherMark = other.Mark();
  Keys(kicker, "key 2\nkey Space");
  EXPECT_TRUE(kicker.Has("send", "&1", mark));
  EXPECT_EQ(Last(kicker, "tackleBlocked"), 1);
  EXPECT_EQ(Last(kicker, "restartPending"), 1);
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == 109 && Last(other, "ballHolder") == 9; }))
      << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  for (Player* p : {&kicker, &other})
    for (const char* phrase : {"level1\\ake.vgz", "level1\\whistle2.vgz", "level1\\penalty.vgz"})
      EXPECT_TRUE(p->Has("play", phrase, p == &kicker ? mark : otherMark)) << phrase;
  EXPECT_TRUE(kicker.Has("send", "!109,0", mark));
  EXPECT_TRUE(other.Has("recv", "&1", otherMark));
  // The partner's 9 stands before the goal: the goalkeeper catches (Enter selects him).
  for (int i = 0; i < 10; ++i) Both();
  mark = kicker.Mark();
  otherMark = other.Mark();
  Keys(kicker, "key Enter\nkey Down");
  EXPECT_TRUE(kicker.Has("playwait", "level1\\catch.vgz", mark)) << kicker.Dump(mark);
  EXPECT_TRUE(kicker.Has("send", "@1", mark));
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == 11 && Last(other, "ballHolder") == 111; }))
      << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  EXPECT_TRUE(kicker.Has("send", "!11,0", mark)) << "the goal kick";
  for (const char* phrase : {"level1\\catch_w.vgz", "level1\\goal_kick.vgz"})
    EXPECT_TRUE(kicker.Has("play", phrase, mark)) << phrase;
  for (const char* phrase : {"level1\\catch_r.vgz", "level1\\goal_kick.vgz"})
    EXPECT_TRUE(other.Has("play", phrase, otherMark)) << phrase;
}

TEST_F(PartnerMatch, ABallKickedOutIsCalledOnBothSidesAndTheOtherTeamRestarts) {
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  std::size_t mark = kicker.Mark();
  std::size_t otherMark = other.Mark();
  // Player 1's long pass up and left leaves the pitch at the side line, cell 1300.
  if (annaKicks) Both("key 1\nkey Left\ndown Up\nkey Space\nup Up");
  else Both({}, "key 1\nkey Left\ndown Up\nkey Space\nup Up");
  const testkit::TraceLine* call = OnChannel(kicker, "send", "event", mark);
  ASSERT_NE(call, nullptr) << kicker.Dump(mark);
  const std::string text = call->Str("text");
  ASSERT_TRUE(text == "*11300" || text == "*21300") << text;
  const bool offside = text == "*11300";
  ASSERT_TRUE(Until([&] {
    return OnChannel(kicker, "send", "ball", mark) != nullptr && Last(kicker, "ballHolder") > 100 &&
           Last(other, "ballHolder") == Mirror(Last(kicker, "ballHolder")) &&
           (offside ? other.Has("playwait", "level1\\w_continue.vgz", otherMark)
                    : other.Has("play", "level1\\corner.vgz", otherMark));
  }, 400)) << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  for (int i = 0; i < 10; ++i) Both();  // the follow sequence ends
  EXPECT_TRUE(other.Has("recv", text, otherMark));
  for (Player* p : {&kicker, &other}) {
    const std::size_t from = p == &kicker ? mark : otherMark;
    EXPECT_TRUE(p->Has("play", "level1\\whistle2.vgz", from));
    if (offside) EXPECT_TRUE(p->Has("play", "level1\\off_side.vgz", from));
    else EXPECT_TRUE(p->Has("play", "level1\\corner.vgz", from)) << "player 1 put it out next to the goal line";
  }
  if (offside) {
    EXPECT_TRUE(kicker.Has("playwait", "level1\\r_continue.vgz", mark));
    EXPECT_TRUE(other.Has("playwait", "level1\\w_continue.vgz", otherMark));
    EXPECT_EQ(Last(other, "throwInPending"), 1) << "the partner's restart is taken with Ctrl";
  } else {
    EXPECT_EQ(Last(kicker, "ballHolder"), 110) << "the corner goes to the partner's 10";
  }
}

TEST_F(PartnerMatch, AThrowInIsFollowedOnTheOtherSideAndTakenWithoutCtrlIsAFreeKick) {
  Start();
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  Keys(kicker, "key 1\nkey Space");  // short forward: to the partner's 7
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 7; }));
  // The partner's 7 turned up-right, long: over the goal line at the corner cell 1503.
  std::size_t mark = kicker.Mark();
  std::size_t otherMark = other.Mark();
  Keys(other, "key 7\nkey Right");
  ASSERT_TRUE(AtCentre(other, 7, "down Up\nkey Space\nup Up"));
  const testkit::TraceLine* call = OnChannel(other, "send", "event", otherMark);
  ASSERT_NE(call, nullptr) << other.Dump(otherMark);
  const std::string text = call->Str("text");
  ASSERT_TRUE(text == "*11503" || text == "*21503") << text;
  const bool offside = text == "*11503";
  ASSERT_TRUE(Until([&] {
    return OnChannel(other, "send", "ball", otherMark) != nullptr && Last(kicker, "ballHolder") < 100 &&
           Last(other, "ballHolder") == Mirror(Last(kicker, "ballHolder")) &&
           kicker.Has("playwait", "level1\\w_continue.vgz", mark);
  }, 400)) << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  for (int i = 0; i < 10; ++i) Both();
  EXPECT_TRUE(other.Has("playwait", "level1\\r_continue.vgz", otherMark));
  for (Player* p : {&kicker, &other}) {
    const std::size_t from = p == &kicker ? mark : otherMark;
    if (offside) {
      EXPECT_TRUE(p->Has("play", "level1\\off_side.vgz", from));
    } else {
      EXPECT_TRUE(p->Has("play", "level1\\out.vgz", from));
      EXPECT_TRUE(p->Has("play", "level1\\throw_in.vgz", from));
    }
  }
  EXPECT_EQ(Last(kicker, "throwInPending"), 1) << "this side restarts, with Ctrl";
  EXPECT_EQ(Last(other, "throwInPending"), 0);
  // Taken with Space instead: a free kick for the partner, to his player 1.
  const int64_t taker = Last(kicker, "ballHolder");
  mark = kicker.Mark();
  otherMark = other.Mark();
  Keys(kicker, "key " + std::to_string(taker % 10) + "\nkey Space");
  EXPECT_TRUE(kicker.Has("send", "&4", mark)) << kicker.Dump(mark);
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == 101 && Last(other, "ballHolder") == 1; }))
      << kicker.Dump(mark) << "---\n" << other.Dump(otherMark);
  EXPECT_TRUE(other.Has("recv", "&4", otherMark));
  EXPECT_TRUE(other.Has("play", "level1\\free.vgz", otherMark));
}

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
      << anna->Dump(a) << "---\n" << bert->Dump(b);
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
  EXPECT_TRUE(std::filesystem::exists(bert->dir.path() + "from/anna.dat")) << "a refused record stays, as game.dat does";
}

// Each way out of play, decided on one side and followed on the other. The seed fixes
// the referee's draw (offside or out); where the ball left fixes the kind of out: player
// 1's ball over the side line next to his goal line is a corner, the partner's 7's ball
// over the goal line a throw-in.
struct OutCase {
  const char* name;
  int seed;
  bool bySeven;             // the partner's 7 plays it over the goal line (cell 1503); else player 1 at 1300
  const char* call;         // the out-of-play message in force
  const char* phrases[2];   // heard on both sides after the whistle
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
  ASSERT_TRUE(Until([&] {
    return OnChannel(decider, "send", "ball", d) != nullptr && Last(decider, "ballHolder") > 100 &&
           Last(follower, "ballHolder") == Mirror(Last(decider, "ballHolder")) &&
           (c.corner ? follower.Has("play", "level1\\corner.vgz", f)
                     : follower.Has("playwait", "level1\\w_continue.vgz", f));
  }, 400)) << decider.Dump(d) << "---\n" << follower.Dump(f);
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
  EXPECT_TRUE(OnChannel(follower, "send", "ball", t) || OnChannel(follower, "send", "event", t))
      << follower.Dump(t);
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
      << us.Dump(u) << "---\n" << them.Dump(w);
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

// Esc on one side: both end the match once, without result, and close the link.
class PartnerMatchEsc : public PartnerMatch, public ::testing::WithParamInterface<bool> {};

TEST_P(PartnerMatchEsc, EndsTheMatchOnceWithoutResultOnBothSides) {
  const bool annaQuits = GetParam();
  Start();
  Player& quitter = Side(annaQuits);
  Player& stayer = Side(!annaQuits);
  if (annaQuits) Both("key Esc");
  else Both({}, "key Esc");
  EXPECT_TRUE(quitter.Has("send", "&"));
  ASSERT_TRUE(Until([&] { return stayer.Has("partner_match_left"); })) << stayer.Dump();
  Both();
  Both();
  for (Player* p : {&quitter, &stayer}) {
    EXPECT_EQ(Count(*p, "partner_match_left", {}), 1) << "ended once";
    EXPECT_EQ(p->lines[static_cast<std::size_t>(p->Index("partner_match_left"))].Int("outcomeCode"), 10);
    EXPECT_TRUE(p->Has("play", "game\\say_game_over.vgz"));
    EXPECT_EQ(Last(*p, "matchPoints"), 0);
    EXPECT_NE(Last(*p, "screen"), SCREEN_PARTNER_MATCH);
    EXPECT_TRUE(p->Has("relay_stop")) << "the link is closed";
  }
}

INSTANTIATE_TEST_SUITE_P(EitherSide, PartnerMatchEsc, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "AnnaQuits" : "BertQuits"; });

TEST_F(PartnerMatch, APartnerWhoseGameIsKilledEndsTheMatchOnceWithoutResult) {
  Start();
  kvtest::Kill(bert->child);
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("partner_match_left"); })) << anna->Dump();
  anna->Run("net 20\ntick 2");
  EXPECT_EQ(Count(*anna, "partner_match_left", {}), 1);
  EXPECT_TRUE(anna->Has("play", "game\\say_game_over.vgz"));
  EXPECT_EQ(Last(*anna, "matchPoints"), 0);
  EXPECT_EQ(Last(*anna, "outcomeCode"), 10);
}

// The partner's game is killed and the player presses P before his own game has noticed:
// the request cannot go out, he hears why, and the match ends once without result.
TEST_F(PartnerMatch, APauseOrResumeThatCannotBeSentSaysTheConnectionIsLost) {
  Start();
  kvtest::Kill(bert->child);
  const std::size_t a = anna->Mark();
  // The first send may still reach the closed connection; the next ones find it reset.
  anna->Run("key P\nkey P\nkey P\nkey P");
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("partner_match_left", {}, a); })) << anna->Dump(a);
  anna->Run("net 20\ntick 2");
  const int lost = anna->Index("playwait", "level2\\lost_connection.vgz", a);
  ASSERT_GE(lost, 0) << anna->Dump(a);
  EXPECT_GT(anna->Index("partner_match_left", {}, a), lost) << "heard before the match ends";
  EXPECT_EQ(Count(*anna, "partner_match_left", {}), 1);
  EXPECT_TRUE(anna->Has("play", "game\\say_game_over.vgz", a));
  EXPECT_EQ(Last(*anna, "outcomeCode"), 10);
  EXPECT_EQ(Last(*anna, "matchPoints"), 0);
}

// Two halves of 20 minutes with nobody at the keys: free kicks after 20 s of holding
// pass the ball to and fro; the guest ends each half and the match, the host follows.
TEST_F(PartnerMatch, AWholeMatchWithoutKeysRunsToTheSameResultOnBothSides) {
  Start();
  for (int i = 0; i < 3000; ++i) {
    if (anna->Has("partner_match_left") && bert->Has("partner_match_left")) break;
    anna->Run("net 1\ntick 40");
    bert->Run("net 1\ntick 40");
  }
  ASSERT_TRUE(anna->Has("partner_match_left"));

  ASSERT_TRUE(bert->Has("partner_match_left"));
  for (int half = 1; half <= 2; ++half) {
    const testkit::TraceLine* a = nullptr;
    const testkit::TraceLine* b = nullptr;
    for (const auto& l : anna->lines)
      if (l.ev == "partner_half_over" && l.Int("half") == half) a = &l;
    for (const auto& l : bert->lines)
      if (l.ev == "partner_half_over" && l.Int("half") == half) b = &l;
    ASSERT_NE(a, nullptr) << half;
    ASSERT_NE(b, nullptr) << half;
    EXPECT_EQ(a->Int("clockMinutes"), b->Int("clockMinutes")) << half;
    EXPECT_EQ(a->Int("goalsPlayer"), b->Int("goalsPartner")) << half;
    EXPECT_EQ(a->Int("goalsPartner"), b->Int("goalsPlayer")) << half;
  }
  const testkit::TraceLine& a = anna->lines[static_cast<std::size_t>(anna->Index("partner_match_left"))];
  const testkit::TraceLine& b = bert->lines[static_cast<std::size_t>(bert->Index("partner_match_left"))];
  EXPECT_EQ(a.Int("goalsPlayer"), b.Int("goalsPartner"));
  EXPECT_EQ(a.Int("goalsPartner"), b.Int("goalsPlayer"));
  EXPECT_EQ(a.Int("half"), 2);
  EXPECT_EQ(Count(*anna, "partner_match_left", {}), 1);
  EXPECT_EQ(Count(*bert, "partner_match_left", {}), 1);
  EXPECT_TRUE(bert->Has("send", "&"));
  EXPECT_TRUE(anna->Has("recv", "&"));
  // The host follows the guest's minutes in both halves, and the guest starts the second.
  EXPECT_EQ(Count(*bert, "send", "@0"), 2);
  EXPECT_EQ(Count(*anna, "recv", "@0"), 2);
  EXPECT_EQ(Count(*anna, "send", "@0"), 0) << "the host never sends the clock";
  EXPECT_TRUE(bert->Has("send", "@2"));
  EXPECT_TRUE(anna->Has("play", "level1\\time_2.vgz"));
  // Nobody at the keys: the holder keeps the ball 20 s and the partner gets a free kick.
  EXPECT_GT(Count(*anna, "recv", "&2"), 0);
  EXPECT_GT(Count(*bert, "recv", "&2"), 0);
  // Goals on one side are the partner's goals on the other.
  EXPECT_EQ(Count(*anna, "send", "^"), Count(*bert, "recv", "^"));
  EXPECT_EQ(Count(*bert, "send", "^"), Count(*anna, "recv", "^"));
  const int64_t outcome = a.Int("outcomeCode");
  if (a.Int("goalsPlayer") == a.Int("goalsPartner")) {
    EXPECT_EQ(outcome, 50);
    EXPECT_EQ(b.Int("outcomeCode"), 50);
    EXPECT_TRUE(anna->Has("play", "level2\\drawn.vgz"));
    EXPECT_TRUE(bert->Has("play", "level2\\drawn.vgz"));
  } else {
    EXPECT_EQ(outcome + b.Int("outcomeCode"), 60) << "one wins (20), the other loses (40)";
  }
}

}  // namespace
