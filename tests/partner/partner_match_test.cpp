// The networked match between two headless drivers and the real kickvox-service: Anna
// waits in the list (the host), Bert invites her (the guest, who keeps the time). Each
// test checks both traces: what was sent and heard, and the state lines.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "tests/partner/partner_match_fixture.h"

namespace {

using namespace partnerrig;

// Bert, the guest, draws the holder and sends it; Anna only takes it over. Own players count from
// 1 and the partner's from 101, so one ball has two numbers: when Bert holds 101, Anna holds 1.
// Every check here reads the state Start() leaves, without a further key.
TEST_F(PartnerMatch, TheGuestTossesTheCoinAndBothKickOffWithTheSameHolder) {
  Start();
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Last(*p, "level"), 2) << "the kind of game sent with the score: against a partner";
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
  // A ball message reads "!holder,flag" in the sender's numbering. In these tests the flag is 0
  // for kick-offs, restarts and repeats, and 1 for a ball played with the keys.
  const testkit::TraceLine* toss = OnChannel(*bert, "send", "ball");
  ASSERT_NE(toss, nullptr);
  EXPECT_TRUE(toss->Str("text") == "!1,0" || toss->Str("text") == "!101,0") << toss->Str("text");
  EXPECT_GE(Count(*bert, "send", toss->Str("text")), 2) << "the guest repeats it when time_1 has ended";
  EXPECT_EQ(OnChannel(*anna, "send", "ball"), nullptr) << "the host gives no kick-off";
  // This holds for either result of the toss: 1 on one side must be 101 on the other.
  EXPECT_EQ(Last(*anna, "ballHolder"), Mirror(Last(*bert, "ballHolder")));
}

// One match is followed through three plays: a ball lost to the partner, a goal with its kick-off,
// and a pass within the team. The sender's own state is checked straight after its keys, while the
// other side's is waited for with Until, because it changes only when the message has arrived.
TEST_F(PartnerMatch, APassToThePartnerAGoalAndAPassToATeamMateReachBothSides) {
  Start();
  // The side whose player 1 kicks off passes short forward: the partner's 7 stands there.
  const bool annaKicks = Last(*anna, "ballHolder") == 1;
  // The toss is random, so the roles are named by who has the ball and not by login. Side(true) is
  // Anna, Side(false) is Bert.
  Player& kicker = Side(annaKicks);
  Player& other = Side(!annaKicks);
  ASSERT_EQ(Last(kicker, "ballHolder"), 1);
  // Each trace has its own positions, so each side needs its own mark. Lookups from a mark leave
  // out the kick-off messages, which would otherwise satisfy or spoil the checks.
  std::size_t mark = kicker.Mark();
  std::size_t otherMark = other.Mark();
  Keys(kicker, "key 1\nkey Space");
  EXPECT_EQ(Last(kicker, "ballHolder"), 107);
  EXPECT_EQ(Count(kicker, "send", "!107,1", mark), 1);
  EXPECT_TRUE(kicker.Has("playwait", "level1\\w_lost.vgz", mark)) << "the kicker's team lost the ball";
  EXPECT_TRUE(kicker.Has("play", "level1\\r7.vgz", mark));
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 7; })) << other.Dump(otherMark);
  // The text arrives as it was sent, still in the kicker's numbering. The receiver does the
  // mirroring: 107 on the wire becomes his own 7.
  EXPECT_EQ(Count(other, "recv", "!107,1", otherMark), 1);
  EXPECT_TRUE(other.Has("play", "level1\\w7.vgz", otherMark));

  // The partner's 7 shoots long forward at the centre of his sweep: the kicker's
  // goalkeeper gets the ball nobody controls there, and it runs past him.
  Keys(other, "key 7");
  // Up is held down around Space, which makes the kick long; Space alone is the short pass used
  // above.
  ASSERT_TRUE(AtCentre(other, 7, "down Up\nkey Space\nup Up"));
  // 111 is the kicker's goalkeeper, number 11, as the shooting side counts him.
  EXPECT_TRUE(other.Has("send", "!111,1", otherMark)) << other.Dump(otherMark);
  ASSERT_TRUE(Until([&] { return Last(kicker, "goalsPartner") == 1 && Last(other, "goalsPlayer") == 1; }))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
  // The side that concedes reports the goal: the kicker sends "^" and the scorer only hears it.
  // Both then count it from their own point of view, 0:1 here and 1:0 there.
  EXPECT_TRUE(kicker.Has("send", "^", mark));
  EXPECT_TRUE(kicker.Has("play", "level1\\goal2.vgz", mark));
  EXPECT_TRUE(other.Has("recv", "^", otherMark));
  EXPECT_TRUE(other.Has("play", "level1\\goal1.vgz", otherMark));
  // The side that conceded kicks off to the partner's player 1.
  ASSERT_TRUE(Until([&] { return Last(other, "ballHolder") == 1 && Last(kicker, "ballHolder") == 101; }))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
  EXPECT_TRUE(kicker.Has("play", "level1\\r_continue.vgz", mark));
  // The kick-off after a goal also comes from the side that conceded, so the ball is given away as
  // 101 and the scorer reads it as his 1.
  EXPECT_TRUE(kicker.Has("send", "!101,0", mark));
  EXPECT_TRUE(other.Has("play", "level1\\w_continue.vgz", otherMark));
  EXPECT_EQ(Last(kicker, "goalsPlayer"), 0);
  EXPECT_EQ(Last(other, "goalsPartner"), 0);
  // The next pass waits until both sides have finished celebrating, so that its keys and messages
  // are not mixed with the end of the goal sequence.
  ASSERT_TRUE(Until([&] { return Last(other, "goalCelebration") == 0 && Last(kicker, "goalCelebration") == 0; }));

  // The scorer's 1 passes to a team-mate in the direction the pass cue names.
  const int64_t code = Last(other, "directionCode");
  // The direction is not fixed, so the keys and the expected receiver are looked up from the code
  // the game reports. A null result means that the table has no way for that code, and the message
  // prints it.
  const Way* way = WayFromOne(code);
  ASSERT_NE(way, nullptr) << code;
  mark = kicker.Mark();
  otherMark = other.Mark();
  Keys(other, std::string("key 1\n") + way->keys);
  EXPECT_EQ(Last(other, "ballHolder"), way->to) << other.Dump(otherMark);
  // If the way led to player 4, for instance, the scorer would send "!4,1", the kicker would hold
  // 104 and he would hear r4: the phrase carries the player's plain number, with "r" for the
  // partner's team and "w" for one's own.
  EXPECT_EQ(Count(other, "send", "!" + std::to_string(way->to) + ",1", otherMark), 1);
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == Mirror(way->to); })) << kicker.Dump(mark);
  EXPECT_TRUE(kicker.Has("play", "level1\\r" + std::to_string(way->to) + ".vgz", mark));
}

TEST_F(PartnerMatch, HomeRepeatsTheBallOnTheGuestOnlyAndNeitherF4NorF1NorF2LeavesTheMatch) {
  Start();
  std::size_t a = anna->Mark();
  std::size_t b = bert->Mark();
  // The first argument of Both goes to Anna and the second to Bert, so both press the key in the
  // same round and only the guest's trace may show a ball message.
  Both("key Home", "key Home");
  const testkit::TraceLine* repeat = OnChannel(*bert, "send", "ball", b);
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->Str("text"), "!" + std::to_string(Last(*bert, "ballHolder")) + ",0");
  EXPECT_EQ(OnChannel(*anna, "send", "ball", a), nullptr) << "Home does nothing on the host";
  // New marks are needed here, since Bert's answer to Home would otherwise count as something sent
  // by the keys below.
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

// "*1" asks for the pause and "*2" for the end of it. The rows cover a pause ended by the partner,
// in both directions, and one that Anna ends herself.
TEST_F(PartnerMatch, EitherSidePausesAndEitherResumesBoth) {
  Start();
  const struct {
    bool annaPauses;
    bool annaResumes;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  // All rows share one match, so each one relies on the row before it having left both games
  // running. The marks are taken anew per row to keep earlier pauses out of the counts.
  for (const auto& c : cases) {
    const std::size_t a = anna->Mark();
    const std::size_t b = bert->Mark();
    if (c.annaPauses) Both("key P");
    else Both({}, "key P");
    ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 1 && Last(*bert, "paused") == 1; }));
    EXPECT_EQ(Count(Side(c.annaPauses), "send", "*1", c.annaPauses ? a : b), 1);
    for (Player* p : {anna.get(), bert.get()}) {
      // A pause must stop the ticks on both computers, not only where P was pressed; otherwise the
      // two clocks would drift apart.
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

// Three defensive actions follow one another, each starting from the holder the previous one left:
// the partner's 7, then his 9 after the penalty, then the kicker's own goalkeeper.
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
  // Player 1 is still selected from the kick-off, so Space alone makes him tackle.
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
  // The side that commits the foul reports it with "&1" and also sends the restart, "!109,0",
  // which the partner reads as a ball for his 9.
  EXPECT_TRUE(kicker.Has("send", "&1", mark));
  EXPECT_EQ(Last(kicker, "tackleBlocked"), 1);
  EXPECT_EQ(Last(kicker, "restartPending"), 1);
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == 109 && Last(other, "ballHolder") == 9; }))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
  // Both sides must hear the same three phrases, each searched for from that side's own mark.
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
  // After "@1" the ball belongs to the catching side: its goalkeeper is 11 at home and 111 for the
  // partner.
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == 11 && Last(other, "ballHolder") == 111; }))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
  EXPECT_TRUE(kicker.Has("send", "!11,0", mark)) << "the goal kick";
  // The catch phrase depends on the side, catch_w for the catcher and catch_r for the one who
  // shot, while the goal kick is announced alike on both.
  for (const char* phrase : {"level1\\catch_w.vgz", "level1\\goal_kick.vgz"})
    EXPECT_TRUE(kicker.Has("play", phrase, mark)) << phrase;
  for (const char* phrase : {"level1\\catch_r.vgz", "level1\\goal_kick.vgz"})
    EXPECT_TRUE(other.Has("play", phrase, otherMark)) << phrase;
}

// The event text is "*", one digit for the kind of call and the four-digit cell, so "*11300" is
// kind 1 at cell 1300. Kind 1 is called as offside; kind 2 is a ball out, which at this cell gives
// a corner. The test accepts either call and checks what belongs to it.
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
  // The text is copied before Until lets the games run on, because that adds to the trace that
  // call points into.
  const std::string text = call->Str("text");
  ASSERT_TRUE(text == "*11300" || text == "*21300") << text;
  const bool offside = text == "*11300";
  // The restart is complete only when several things have happened: the kicker has sent a ball
  // message, the holder is above 100 and so a partner's player, the other side shows the mirrored
  // number, and its restart phrase has been played. Waiting for the holder alone could let the
  // later checks run too early.
  ASSERT_TRUE(Until(
      [&] {
        return OnChannel(kicker, "send", "ball", mark) != nullptr && Last(kicker, "ballHolder") > 100 &&
               Last(other, "ballHolder") == Mirror(Last(kicker, "ballHolder")) &&
               (offside ? other.Has("playwait", "level1\\w_continue.vgz", otherMark)
                        : other.Has("play", "level1\\corner.vgz", otherMark));
      },
      400))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
  for (int i = 0; i < 10; ++i) Both();  // the follow sequence ends
  EXPECT_TRUE(other.Has("recv", text, otherMark));
  for (Player* p : {&kicker, &other}) {
    const std::size_t from = p == &kicker ? mark : otherMark;
    EXPECT_TRUE(p->Has("play", "level1\\whistle2.vgz", from));
    if (offside) EXPECT_TRUE(p->Has("play", "level1\\off_side.vgz", from));
    else EXPECT_TRUE(p->Has("play", "level1\\corner.vgz", from)) << "player 1 put it out next to the goal line";
  }
  // An offside restart is announced from each point of view, r_continue for the side that lost the
  // ball and w_continue for the side that gets it. A corner instead has a fixed taker.
  if (offside) {
    EXPECT_TRUE(kicker.Has("playwait", "level1\\r_continue.vgz", mark));
    EXPECT_TRUE(other.Has("playwait", "level1\\w_continue.vgz", otherMark));
    EXPECT_EQ(Last(other, "throwInPending"), 1) << "the partner's restart is taken with Ctrl";
  } else {
    EXPECT_EQ(Last(kicker, "ballHolder"), 110) << "the corner goes to the partner's 10";
  }
}

// Here the partner puts the ball out and the kicker restarts, the reverse of the test above. Kind
// 2 at cell 1503 is called as a throw-in, not as a corner.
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
  // 7 selects the player and Right turns him; the kick itself waits for the centre of his sweep.
  Keys(other, "key 7\nkey Right");
  ASSERT_TRUE(AtCentre(other, 7, "down Up\nkey Space\nup Up"));
  const testkit::TraceLine* call = OnChannel(other, "send", "event", otherMark);
  ASSERT_NE(call, nullptr) << other.Dump(otherMark);
  const std::string text = call->Str("text");
  ASSERT_TRUE(text == "*11503" || text == "*21503") << text;
  const bool offside = text == "*11503";
  // A holder below 100 on the kicker's side means that his own team has the ball. The other side
  // must agree, and the kicker must have heard that he restarts.
  ASSERT_TRUE(Until(
      [&] {
        return OnChannel(other, "send", "ball", otherMark) != nullptr && Last(kicker, "ballHolder") < 100 &&
               Last(other, "ballHolder") == Mirror(Last(kicker, "ballHolder")) &&
               kicker.Has("playwait", "level1\\w_continue.vgz", mark);
      },
      400))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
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
  // Only the side that takes the restart has it pending, so Ctrl has a meaning there and not for
  // the partner.
  EXPECT_EQ(Last(kicker, "throwInPending"), 1) << "this side restarts, with Ctrl";
  EXPECT_EQ(Last(other, "throwInPending"), 0);
  // Taken with Space instead: a free kick for the partner, to his player 1.
  const int64_t taker = Last(kicker, "ballHolder");
  mark = kicker.Mark();
  otherMark = other.Mark();
  // The remainder gives the digit key of the taker: 7 stays 7, and 10 becomes key 0.
  Keys(kicker, "key " + std::to_string(taker % 10) + "\nkey Space");
  // The side that broke the rule reports it, as with the foul tackle, and then sees the ball at
  // 101 while the partner has it at his 1.
  EXPECT_TRUE(kicker.Has("send", "&4", mark)) << kicker.Dump(mark);
  ASSERT_TRUE(Until([&] { return Last(kicker, "ballHolder") == 101 && Last(other, "ballHolder") == 1; }))
      << kicker.Dump(mark) << "---\n"
      << other.Dump(otherMark);
  EXPECT_TRUE(other.Has("recv", "&4", otherMark));
  EXPECT_TRUE(other.Has("play", "level1\\free.vgz", otherMark));
}

// Esc on one side: both end the match once, without result, and close the link.
class PartnerMatchEsc : public PartnerMatch, public ::testing::WithParamInterface<bool> {};

// The quitter sends "&" and the other side ends its match on hearing it. The parameter says
// whether Anna is the one who quits.
TEST_P(PartnerMatchEsc, EndsTheMatchOnceWithoutResultOnBothSides) {
  const bool annaQuits = GetParam();
  Start();
  Player& quitter = Side(annaQuits);
  Player& stayer = Side(!annaQuits);
  if (annaQuits) Both("key Esc");
  else Both({}, "key Esc");
  EXPECT_TRUE(quitter.Has("send", "&"));
  ASSERT_TRUE(Until([&] { return stayer.Has("partner_match_left"); })) << stayer.Dump();
  // Two more rounds run after both have left, so that a second ending, for example from the link
  // closing, would show up in the count below.
  Both();
  Both();
  for (Player* p : {&quitter, &stayer}) {
    EXPECT_EQ(Count(*p, "partner_match_left", {}), 1) << "ended once";
    // 10 is the outcome code that was set at the start of the match, so it shows that no win, loss
    // or draw was recorded.
    EXPECT_EQ(p->lines[static_cast<std::size_t>(p->Index("partner_match_left"))].Int("outcomeCode"), 10);
    EXPECT_TRUE(p->Has("play", "game\\say_game_over.vgz"));
    EXPECT_EQ(Last(*p, "matchPoints"), 0);
    EXPECT_NE(Last(*p, "screen"), SCREEN_PARTNER_MATCH);
    EXPECT_TRUE(p->Has("relay_stop")) << "the link is closed";
  }
}

INSTANTIATE_TEST_SUITE_P(EitherSide, PartnerMatchEsc, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "AnnaQuits" : "BertQuits"; });

// No "&" can come from a killed game, so Anna has to end the match because the link is gone. Only
// she is served from here on, as Bert's process no longer answers.
TEST_F(PartnerMatch, APartnerWhoseGameIsKilledEndsTheMatchOnceWithoutResult) {
  Start();
  kvtest::Kill(bert->child);
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("partner_match_left"); })) << anna->Dump();
  // The match has ended already; these extra steps give a second ending the chance to appear
  // before the count.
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
  // Index gives the position in the trace, and a negative number when nothing is found. The check
  // for that comes first, since -1 would pass the order comparison below without the phrase ever
  // having been played.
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
  // The games take turns in small equal steps so that neither clock runs far ahead. The limit of
  // 3000 rounds, 120000 ticks for each side, turns a match that never ends into a failure instead
  // of an endless loop.
  for (int i = 0; i < 3000; ++i) {
    if (anna->Has("partner_match_left") && bert->Has("partner_match_left")) break;
    anna->Run("net 1\ntick 40");
    bert->Run("net 1\ntick 40");
  }
  ASSERT_TRUE(anna->Has("partner_match_left"));

  ASSERT_TRUE(bert->Has("partner_match_left"));
  // Each half is compared through the line that both traces write at its end. Goals are compared
  // crosswise: 2:1 in Anna's trace must be 1:2 in Bert's.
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
  // These references rely on the two assertions after the loop, which guarantee that the line
  // exists, and on no game running any more, so the traces stay as they are.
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
  // The guest keeps the time: both "@0" messages go from Bert to Anna, and "@2" from him opens the
  // second half.
  EXPECT_EQ(Count(*anna, "recv", "@0"), 2);
  EXPECT_EQ(Count(*anna, "send", "@0"), 0) << "the host never sends the clock";
  EXPECT_TRUE(bert->Has("send", "@2"));
  EXPECT_TRUE(anna->Has("play", "level1\\time_2.vgz"));
  // Nobody at the keys: the holder keeps the ball 20 s and the partner gets a free kick.
  EXPECT_GT(Count(*anna, "recv", "&2"), 0);
  EXPECT_GT(Count(*bert, "recv", "&2"), 0);
  // Goals on one side are the partner's goals on the other.
  EXPECT_EQ(Count(*anna, "send", "^"), Count(*bert, "recv", "^"));
  // Since "^" is sent by the side that concedes, equal counts in both directions mean that no goal
  // was lost or heard twice on the way.
  EXPECT_EQ(Count(*bert, "send", "^"), Count(*anna, "recv", "^"));
  const int64_t outcome = a.Int("outcomeCode");
  // A draw is the one result with the same code, 50, on both sides.
  if (a.Int("goalsPlayer") == a.Int("goalsPartner")) {
    EXPECT_EQ(outcome, 50);
    EXPECT_EQ(b.Int("outcomeCode"), 50);
    EXPECT_TRUE(anna->Has("play", "level2\\drawn.vgz"));
    EXPECT_TRUE(bert->Has("play", "level2\\drawn.vgz"));
  } else {
    // The winner is not known beforehand, so the sum is checked: 20 + 40 = 60 whichever side won.
    EXPECT_EQ(outcome + b.Int("outcomeCode"), 60) << "one wins (20), the other loses (40)";
  }
}

}  // namespace
