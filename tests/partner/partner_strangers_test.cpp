// A stranger on a third address reaches the games' ports while two real players meet
// and play: in the list, during an invitation and in the match. He is never heard, changes
// nothing on either side and his connection is closed; the real players go on.
#include <array>
#include <string>
#include <vector>

#include "tests/partner/partner_match_fixture.h"

namespace {

using namespace partnerrig;

constexpr const char* kStranger = "127.0.0.3";

// True when the other end closed fd within ms (a read gives end of file or an error).
bool ClosedByGame(int fd, const std::vector<Player*>& players, int rounds = 120) {
  for (int i = 0; i < rounds; ++i) {
    pollfd p{fd, POLLIN, 0};
    char buffer[64];
    if (::poll(&p, 1, 0) == 1 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return true;
    for (Player* player : players) player->Run("net 5\ntick 2");
  }
  return false;
}

int Waves(const Player& p, std::string_view name) {
  int n = 0;
  for (const testkit::TraceLine& l : p.lines) n += l.ev == "wave" && l.Str("name") == name ? 1 : 0;
  return n;
}

struct ListStranger {
  const char* what;
  int connections;
  std::string bytes;
  bool closesAtOnce;
};

class StrangerInTheList : public PartnerPlay, public ::testing::WithParamInterface<ListStranger> {};

TEST_P(StrangerInTheList, IsNeverHeardAndTheRealInvitationStillArrives) {
  const ListStranger& c = GetParam();
  anna = Join("anna", "127.0.0.1");
  bert = Join("bert", "127.0.0.2");
  anna->EnterPartnerPlay();
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\not_partner.vgz"); }));
  std::vector<int> fds;
  for (int i = 0; i < c.connections; ++i) {
    const int fd = ConnectFrom(kStranger, portBase + 7);
    ASSERT_GE(fd, 0) << "connection " << i << " refused by the system";
    if (!c.bytes.empty()) {
      ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), 0), static_cast<ssize_t>(c.bytes.size()));
    }
    if (c.closesAtOnce) ::close(fd);
    else fds.push_back(fd);
    anna->Run("net 2");  // the game takes connections as they come
  }
  for (int i = 0; i < 20; ++i) anna->Run("net 5\ntick 2");
  EXPECT_EQ(anna->Screen(), SCREEN_PARTNER_SELECT) << "the stranger did not send Anna to the menu";
  EXPECT_FALSE(anna->Has("wave")) << "no reminder for a stranger";
  EXPECT_FALSE(anna->Has("play", "level3\\question.vgz"));

  // The real invitation comes through while the stranger still holds his connections.
  bert->EnterPartnerPlay();
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return bert->SpelledAfterEntry() == "anna"; }));
  bert->Run("key Enter");
  ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->Has("play", "level3\\question.vgz"); }))
      << c.what << "\n"
      << anna->Dump();
  EXPECT_EQ(Waves(*anna, "level3\\reminder.wav"), 1);
  for (int fd : fds) {
    EXPECT_TRUE(ClosedByGame(fd, {anna.get(), bert.get()})) << c.what << ": the stranger's connection is closed";
    ::close(fd);
  }
  Serve(
      {anna.get(), bert.get()}, [] { return false; }, 10);
  EXPECT_EQ(anna->Screen(), SCREEN_PARTNER_SELECT) << c.what;
  EXPECT_EQ(Last(*anna, "invitationOpen"), 1) << c.what << ": the invitation is still open";
  EXPECT_EQ(bert->Screen(), SCREEN_PARTNER_SELECT);
  EXPECT_TRUE(anna->Has("peer_refused") || c.closesAtOnce) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, StrangerInTheList,
                         ::testing::Values(ListStranger{"connects and closes at once", 1, "", true},
                                           ListStranger{"holds a connection and says nothing", 1, "", false},
                                           ListStranger{"sends what is no invitation", 1, "hello", false},
                                           ListStranger{"invites under a login no player has", 1, "!Bad/One|x|y",
                                                        false},
                                           ListStranger{"connects forty times", 40, "", false}));

TEST_F(PartnerPlay, DuringAnOpenInvitationAStrangersInvitationAndMatchPortAreClosedUnheard) {
  Invite();
  const std::size_t mark = anna->Mark();
  const int control = ConnectFrom(kStranger, portBase + 7);
  const int match = ConnectFrom(kStranger, portBase);
  ASSERT_GE(control, 0);
  ASSERT_GE(match, 0);
  ASSERT_EQ(::send(control, "!carl|Carl|Cross", 16, 0), 16);
  ASSERT_EQ(::send(match, "!carl|1", 7, 0), 7);
  EXPECT_TRUE(ClosedByGame(control, {anna.get(), bert.get()}));
  EXPECT_TRUE(ClosedByGame(match, {anna.get(), bert.get()}));
  ::close(control);
  ::close(match);
  EXPECT_FALSE(anna->Has("play", "level3\\question.vgz", mark)) << "no second question";
  EXPECT_FALSE(anna->Has("wave", {}, mark));
  EXPECT_EQ(Last(*anna, "invitationOpen"), 1);
  // Bert's invitation still stands: Y takes both into the match.
  anna->Run("key Y");
  EXPECT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->Has("partner_match_begin"); })) << anna->Dump();
  const int begin = anna->Index("partner_match_begin");
  EXPECT_EQ(anna->lines[static_cast<std::size_t>(begin)].Str("partner"), "bert");
}

TEST_F(PartnerPlay, AnInvitationsNamesReachTheRelayCutAndWithoutControlBytes) {
  anna = Join("anna", "127.0.0.1");
  anna->EnterPartnerPlay();
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\not_partner.vgz"); }));
  anna->Run("relay on");
  const std::string longName(300, 'x');
  const std::string invitation = "!carl|Ca\x07rl\x1b[2J|" + longName;
  const int fd = ConnectFrom(kStranger, portBase + 7);
  ASSERT_EQ(::send(fd, invitation.data(), invitation.size(), 0), static_cast<ssize_t>(invitation.size()));
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\question.vgz"); })) << anna->Dump();
  const std::size_t mark = anna->Mark();
  anna->Run("key Space");
  const int spoken = anna->Index("speak", {}, mark);
  ASSERT_GE(spoken, 0) << anna->Dump(mark);
  EXPECT_EQ(anna->lines[static_cast<std::size_t>(spoken)].Str("text"), "carl, Carl[2J " + std::string(99, 'x'));
  ::close(fd);

  // A whole kilobyte is no invitation a player's game sends: refused unheard.
  const int flood = ConnectFrom(kStranger, portBase + 7);
  const std::string huge = "!dora|" + std::string(4096, 'y') + "|z";
  ::send(flood, huge.data(), huge.size(), MSG_NOSIGNAL);
  EXPECT_TRUE(ClosedByGame(flood, {anna.get()}));
  ::close(flood);
}

// A stranger's message for each port, as the real partner would send it there.
struct PortMessage {
  int port;
  const char* text;
};
constexpr PortMessage kHostile[] = {
    {0, "&"}, {1, "^"}, {2, "^"}, {3, "@1"}, {4, "#"}, {5, "!5,1"}, {6, "*1"}, {7, "&"},
};

class StrangerInTheMatch : public PartnerMatch {};

TEST_F(StrangerInTheMatch, OnEveryPortOfBothGamesIsClosedAndChangesNothing) {
  Start();
  for (const char* game : {"127.0.0.1", "127.0.0.2"}) {
    Player& target = std::string(game) == "127.0.0.1" ? *anna : *bert;
    for (const PortMessage& m : kHostile) {
      const std::size_t mark = target.Mark();
      const int fd = ConnectFrom(kStranger, portBase + m.port, game);
      ASSERT_GE(fd, 0);
      ::send(fd, m.text, std::char_traits<char>::length(m.text), MSG_NOSIGNAL);
      if (m.port == 7) ::send(fd, "#2|0|0|0|9|0|1|0|20|6|9|1|0|3|2|", 32, MSG_NOSIGNAL);
      EXPECT_TRUE(ClosedByGame(fd, {anna.get(), bert.get()})) << game << " port " << m.port;
      ::close(fd);
      EXPECT_TRUE(target.Has("peer_refused", {}, mark)) << game << " port " << m.port;
      EXPECT_FALSE(target.Has("recv", m.text, mark)) << game << " port " << m.port << ": nothing of his is read";
      EXPECT_FALSE(target.Has("wave", {}, mark));
    }
  }
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Last(*p, "screen"), SCREEN_PARTNER_MATCH);
    EXPECT_EQ(Last(*p, "paused"), 0);
    EXPECT_EQ(Last(*p, "half"), 1);
    EXPECT_FALSE(p->Has("partner_transfer"));
  }
  EXPECT_EQ(Last(*anna, "isHost"), 1);
  EXPECT_EQ(Last(*bert, "isHost"), 0);
  EXPECT_EQ(Last(*anna, "goalsPlayer") + Last(*anna, "goalsPartner"), 0);
  // The real partners still talk: the guest's Home repeats the ball to the host.
  const std::size_t mark = anna->Mark();
  Keys(*bert, "key Home");
  EXPECT_TRUE(Until([&] { return OnChannel(*anna, "recv", "ball", mark) != nullptr; }, 20));
}

// A guest of its own, on raw sockets: his invitation byte by byte, then Anna's Y, then his
// seven match ports. Each message is served as it is sent.
class RawGuest : public PartnerPlay {
 protected:
  void Invite() {
    matchSounds = true;
    anna = Join("anna", "127.0.0.1");
    anna->EnterPartnerPlay();
    ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\not_partner.vgz"); }));
    control = ConnectFrom("127.0.0.2", portBase + 7);
    ASSERT_GE(control, 0);
    for (char c : std::string("!bert|Bert|Bytes")) {
      ASSERT_EQ(::send(control, &c, 1, 0), 1);
      anna->Run("net 2");
    }
    ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\question.vgz"); })) << anna->Dump();
    anna->Run("key Y");
    char answer = 0;
    pollfd p{control, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    ASSERT_EQ(::recv(control, &answer, 1, 0), 1);
    EXPECT_EQ(answer, '1');
    for (int k = 0; k < 7; ++k) {
      match[static_cast<std::size_t>(k)] = ConnectFrom("127.0.0.2", portBase + k);
      ASSERT_GE(match[static_cast<std::size_t>(k)], 0);
    }
  }
  void Send(int k, const std::string& text) {
    ASSERT_EQ(::send(match[static_cast<std::size_t>(k)], text.data(), text.size(), 0),
              static_cast<ssize_t>(text.size()));
    anna->Run("net 5");
  }
  void TearDown() override {
    for (int fd : match)
      if (fd > 0) ::close(fd);
    if (control >= 0) ::close(control);
  }

  int control = -1;
  std::array<int, 7> match{};
};

// The host joins every piece on the channels whose ends can be told.
TEST_F(RawGuest, WhoseMessagesArriveInPiecesIsUnderstood) {
  ASSERT_NO_FATAL_FAILURE(Invite());
  Send(0, "!be");
  Send(0, "rt|pair");
  ASSERT_TRUE(Serve({anna.get()}, [&] { return Last(*anna, "screen") == SCREEN_PARTNER_MATCH; })) << anna->Dump();
  Send(5, "!1,0");  // the toss: this guest's 1 kicks off
  Send(5, "!1");    // his 10 passes ...
  Send(5, "0,");
  Send(5, "1");
  ASSERT_TRUE(Serve(
      {anna.get()}, [&] { return Last(*anna, "ballHolder") == 110; }, 50))
      << anna->Dump();
  Send(0, "@1");
  Send(0, "7");
  ASSERT_TRUE(Serve(
      {anna.get()}, [&] { return Last(*anna, "clockMinutes") == 17; }, 20))
      << anna->Dump();
  EXPECT_FALSE(anna->Has("recv", "@1")) << "the number was not taken half-way";
}

// A handshake in the match is no handshake: the match goes on with its score, and its
// sounds are not loaded a second time (the sanitized driver reports what is never freed).
TEST_F(RawGuest, WhoseSecondHandshakeInTheMatchChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Invite());
  Send(0, "!bert|pair");
  ASSERT_TRUE(Serve({anna.get()}, [&] { return Last(*anna, "screen") == SCREEN_PARTNER_MATCH; })) << anna->Dump();
  Send(5, "!1,0");
  Send(2, "^");  // he concedes: Anna leads 1 to 0
  ASSERT_TRUE(Serve(
      {anna.get()}, [&] { return Last(*anna, "goalsPlayer") == 1; }, 50))
      << anna->Dump();
  Send(0, "!bert|pair");
  for (int i = 0; i < 10; ++i) anna->Run("net 5\ntick 2");
  EXPECT_EQ(Last(*anna, "screen"), SCREEN_PARTNER_MATCH);
  EXPECT_EQ(Last(*anna, "goalsPlayer"), 1);
  EXPECT_EQ(anna->Index("partner_match_start", "", static_cast<std::size_t>(anna->Index("partner_match_start")) + 1),
            -1)
      << "the match started again";
}

}  // namespace
