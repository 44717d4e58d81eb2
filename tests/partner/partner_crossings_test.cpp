// Keys that cross between the two players, or that the player presses while the game
// waits for the network: each ends where both players can go on with the keys they know,
// both games saying the same.
#include <array>
#include <string>

#include "game/screens/saved_game_format.h"
#include "tests/partner/partner_match_fixture.h"
#include "tests/support/fake_http.h"

namespace {

using namespace partnerrig;

// Feeds scripted keys to one or two headless games and reads from their traces where they end up.
// Run and Both hand over the keys, Serve and Until keep the games going until a condition holds,
// and Last gives the state a game reported most recently. For a crossing, both sides must get
// their keys before either is served, or one game would already know of the other's move.
// SilentService and DeafPartner play the network that does not answer, for the tests where a
// single player waits.
int Sent(const Player& p, std::string_view channel, std::string_view text) {
  int n = 0;
  for (const testkit::TraceLine& l : p.lines)
    n += l.ev == "send" && l.Str("channel") == channel && l.Str("text") == text;
  return n;
}

bool BothInMatch(const Player& a, const Player& b) {
  return Last(a, "screen") == SCREEN_PARTNER_MATCH && Last(b, "screen") == SCREEN_PARTNER_MATCH;
}

TEST_F(PartnerPlay, YPressedAgainOrHeldSendsTheAnswerOnce) {
  matchSounds = true;
  Invite();
  // A press, a held repeat and a second press go in as one script, before Bert's game is served,
  // so all three meet the same open question.
  anna->Run("key Y\ndown Y repeat\nkey Y");
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return BothInMatch(*anna, *bert); })) << anna->Dump();
  EXPECT_EQ(Sent(*anna, "control", "1"), 1);
  // The condition is never true, so these rounds simply pass time in which a second answer could
  // still do harm.
  for (int i = 0; i < 20; ++i)
    Serve(
        {anna.get(), bert.get()}, [] { return false; }, 1);
  EXPECT_TRUE(BothInMatch(*anna, *bert)) << "nobody left the match";
}

TEST_F(PartnerPlay, F3UnderAnOpenInvitationAsksAgainAndTheInviterStillGetsIn) {
  matchSounds = true;
  Invite();
  // Marked after Invite, so the question heard below is the one F3 asks for and not the first.
  const std::size_t mark = anna->Mark();
  anna->Run("key F3");
  EXPECT_FALSE(anna->Has("http", {}, mark)) << "the list is not read again under the invitation";
  EXPECT_TRUE(anna->Has("play", "level3\\question.vgz", mark));
  anna->Run("key Y");
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return BothInMatch(*anna, *bert); })) << anna->Dump(mark);
  EXPECT_FALSE(anna->Has("handshake_refused"));
}

TEST_F(PartnerPlay, TwoPlayersWhoInviteEachOtherAtOnceMeetWithTheLaterLoginAsHost) {
  matchSounds = true;
  anna = Join("anna", "127.0.0.1");
  bert = Join("bert", "127.0.0.2");
  anna->EnterPartnerPlay();
  bert->EnterPartnerPlay();
  // Anna went in before Bert, so she reads the list again to find him.
  anna->Run("key F3");
  ASSERT_TRUE(Serve({anna.get(), bert.get()},
                    [&] { return anna->SpelledAfterEntry(1) == "bert" && bert->SpelledAfterEntry() == "anna"; }))
      << anna->Dump() << "---\n"
      << bert->Dump();
  // Both choose the other before either game has served its sockets.
  anna->Run("key Enter");
  bert->Run("key Enter");
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return bert->Has("play", "level3\\question.vgz"); }))
      << anna->Dump() << "---\n"
      << bert->Dump();
  EXPECT_TRUE(bert->Has("invitation_crossed")) << "Bert withdraws his invitation and is asked";
  EXPECT_FALSE(anna->Has("play", "level3\\question.vgz")) << "Anna stays the inviter";
  EXPECT_EQ(anna->Screen(), SCREEN_PARTNER_SELECT);
  bert->Run("key Y");
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return BothInMatch(*anna, *bert); })) << anna->Dump() << "---\n"
                                                                                          << bert->Dump();
  // The player who was asked and pressed Y becomes host; here that is Bert, who joined second.
  EXPECT_EQ(Last(*bert, "isHost"), 1);
  EXPECT_EQ(Last(*anna, "isHost"), 0);
}

// A service that takes the connection and never answers.
class SilentService {
 public:
  // Port 0 lets the system pick a free port, which getsockname then reports. The system completes
  // connects into the listen queue although accept is never called, so a client gets its
  // connection and then waits for a reply.
  SilentService() : fd_(Bound("127.0.0.1", 0)) {
    ::listen(fd_, 8);
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
  }
  ~SilentService() { ::close(fd_); }
  [[nodiscard]] std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(PartnerPlay, EscapeDuringASilentServicesWaitLeavesAtItsEndWithoutTheFailurePhrase) {
  SilentService silent;
  Player lone("anna", "127.0.0.1", silent.BaseUrl(), portBase);
  // Escape goes down before the last key, so that it is already held when the game enters the
  // wait.
  lone.Run("key Ctrl\ntick 2\nkey Down\nkey Down\nkey Down\nkey Enter\nhold Esc\nkey Y");
  EXPECT_TRUE(lone.Has("key_held"));
  EXPECT_TRUE(lone.Has("wait_abandoned"));
  EXPECT_EQ(lone.Screen(), SCREEN_MAIN_MENU);
  EXPECT_FALSE(lone.Has("playwait", "level3\\not_url.vgz")) << "no late phrase for what was given up";
  EXPECT_FALSE(lone.Has("exit")) << "the Escape was spent on leaving partner play, not on the main menu";
  EXPECT_TRUE(lone.Has("relay_stop"));
}

// A partner on 127.0.0.4 whose control port never answers: its queue is full, so the
// system drops every further connect silently.
class DeafPartner {
 public:
  explicit DeafPartner(int port) : listener_(Bound("127.0.0.4", port)) {
    ::listen(listener_, 0);
    // Linux keeps one finished connection even with a queue length of 0. The filler takes that
    // place and is never accepted, so it must be there before the game tries to connect.
    filler_ = ConnectFrom("127.0.0.5", port, "127.0.0.4");
  }
  ~DeafPartner() {
    ::close(filler_);
    ::close(listener_);
  }

 private:
  int listener_;
  int filler_;
};

// Answers by path: the list holds carl alone, choosing him gives the address where DeafPartner
// listens, and other requests get a bare 0.
std::pair<int, std::string> ChoosesTheDeafPartner(const std::string& target) {
  if (target.find("/show2.php") != std::string::npos) return {200, "0|carl^Carl^Deaf|"};
  if (target.find("/choose2.php") != std::string::npos) return {200, "0|anna|1|carl|127.0.0.4"};
  return {200, "0"};
}

TEST_F(PartnerPlay, EscapeDuringAConnectToAPartnerWhoNeverAnswersLeavesWithoutTheFailurePhrase) {
  kvtest::FakeHttp chooser(ChoosesTheDeafPartner);
  DeafPartner carl(portBase + 7);
  // The turn without Escape comes first and shows that this connect does fail with the phrase; its
  // absence in the second turn is then due to Escape. Nobody accepts between the turns, so the
  // queue is still full.
  for (const bool escape : {false, true}) {
    Player lone("anna", "127.0.0.1", chooser.BaseUrl(), portBase);
    lone.EnterPartnerPlay();
    ASSERT_TRUE(Serve({&lone}, [&] { return lone.SpelledAfterEntry() == "carl"; })) << lone.Dump();
    lone.Run(escape ? "hold Esc\nkey Enter" : "key Enter");
    EXPECT_EQ(lone.Screen(), SCREEN_MAIN_MENU) << escape;
    // Without Escape the player hears why; with it, he has left and hears nothing late.
    EXPECT_EQ(lone.Has("playwait", "level3\\cant_connect_to_partner.vgz"), !escape);
    EXPECT_EQ(lone.Has("wait_abandoned"), escape);
    EXPECT_FALSE(lone.Has("exit"));
  }
}

class PartnerMatchCrossing : public PartnerMatch {
 protected:
  // chatSounds has to be set before the base Start runs; a game that lacks a chat sound cannot
  // open its chat.
  void Start() {
    chatSounds = true;
    PartnerMatch::Start();
  }
};

TEST_F(PartnerMatchCrossing, PCrossingTheChatTakesBothIntoTheChatAndF3BringsBothBackPlaying) {
  Start();
  // Anna's pause and Bert's chat request leave in the same round, so each game has acted before
  // the other's message arrives.
  Both("key P", "key F4");
  ASSERT_TRUE(Until([&] { return Last(*anna, "chatMode") == 1 && Last(*bert, "chatMode") == 1; }, 100))
      << anna->Dump() << "---\n"
      << bert->Dump();
  EXPECT_EQ(Last(*anna, "paused"), 0) << "the chat took over the pause";
  Both({}, "key F3");
  // The screens alone do not show that play goes on, so the ticks must be enabled on both sides
  // too.
  ASSERT_TRUE(
      Until([&] { return BothInMatch(*anna, *bert) && Last(*anna, "tickEnabled") && Last(*bert, "tickEnabled"); }, 100))
      << anna->Dump() << "---\n"
      << bert->Dump();
  EXPECT_EQ(Last(*anna, "paused"), 0);
  EXPECT_EQ(Last(*bert, "paused"), 0);
}

TEST_F(PartnerMatchCrossing, PCrossingTheGuestsSavedMatchLeavesBothPausedAndPResumesBoth) {
  installation = "crossing";
  Start();
  SavedMatch m;
  m.ballHolder = 5;
  m.goalsPlayer = 2;
  m.goalsComputer = 1;
  m.matchMinutes = 20;
  m.clockMinutes = 12;
  m.clockSeconds = 30;
  m.half = 2;
  m.directionCode = 8;
  m.reactionCountdown = 7;
  m.fallCountdown = 900;
  m.controlledIndex = 4;
  m.crowdVolume = -500;
  m.difficulty = 6;
  std::array<uint8_t, kSavedGameBytes> bytes;
  // The array starts without values, so it may be written to the file only when encoding has
  // succeeded.
  ASSERT_TRUE(EncodeSavedMatch(m, bytes));
  bert->dir.WriteFile("from\\anna.dat", {bytes.begin(), bytes.end()});
  Both("key P", "key F3");
  // loadInProgress is 0 before a load begins as well; the partner_transfer line shows that one was
  // really tried.
  ASSERT_TRUE(Until([&] { return bert->Has("partner_transfer") && Last(*bert, "loadInProgress") == 0; }, 100))
      << bert->Dump();
  ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 1 && Last(*bert, "paused") == 1; }, 100))
      << anna->Dump() << "---\n"
      << bert->Dump();
  EXPECT_TRUE(anna->Has("send", "#4")) << "the paused host refuses the saved match";
  // Bert's own goals are Anna's goalsPartner, so a saved score of 2 to 1 taken over by one side
  // only would show here.
  EXPECT_EQ(Last(*bert, "goalsPlayer"), Last(*anna, "goalsPartner")) << "the guest keeps the match it had";
  EXPECT_EQ(Last(*bert, "half"), Last(*anna, "half"));
  Both("key P");
  ASSERT_TRUE(Until([&] { return Last(*anna, "paused") == 0 && Last(*bert, "paused") == 0; }, 100));
  // The two games number the players from opposite sides, hence Mirror. It is polled because one
  // game may be a message behind the other.
  EXPECT_TRUE(Until([&] { return Last(*anna, "ballHolder") == Mirror(Last(*bert, "ballHolder")); }, 100));
}

// The partner's game is killed while both are in the chat: the first line still reaches
// the closed connection, the next finds it reset before this game has served the close.
// The phrase is heard although the chat's screen has no match sounds (F4 to a partner who
// has gone ends the same way).
TEST_F(PartnerMatchCrossing, ALineToAPartnerWhoHasGoneSaysTheConnectionIsLostFromTheChat) {
  Start();
  Both({}, "key F4");
  ASSERT_TRUE(Until([&] { return Last(*anna, "chatMode") == 1 && Last(*bert, "chatMode") == 1; }, 100));
  kvtest::Kill(anna->child);
  const std::size_t b = bert->Mark();
  // The three lines go in as one script, so Bert's game is not served between them and has to
  // learn of the loss from sending.
  bert->Run("key F5\ntype one\nkey Enter\ntype two\nkey Enter\ntype three\nkey Enter");
  ASSERT_TRUE(Serve({bert.get()}, [&] { return bert->Has("partner_match_left", {}, b); })) << bert->Dump(b);
  const int lost = bert->Index("playwait", "level2\\lost_connection.vgz", b);
  // Without this check a missing phrase, with its negative index, would let the order test below
  // pass.
  ASSERT_GE(lost, 0) << bert->Dump(b);
  EXPECT_GT(bert->Index("partner_match_left", {}, b), lost) << "heard before the match ends";
  EXPECT_EQ(Last(*bert, "screen"), SCREEN_GAME_OVER);
  EXPECT_EQ(Last(*bert, "chatMode"), 0);
  // Several failed lines and the closed connection can all report the same loss, yet the match may
  // be left just once.
  EXPECT_EQ(Count(*bert, "partner_match_left", {}), 1);
}

}  // namespace
