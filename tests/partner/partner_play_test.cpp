// Two games find each other through the real kickvox-service, each in its own headless
// driver on its own address (127.0.0.1 and 127.0.0.2), driven side by side through
// their standard input and checked by what their traces say was heard and sent.
#include <string>

#include "tests/partner/partner_rig.h"
#include "tests/support/fake_http.h"

namespace {

using namespace partnerrig;

TEST_F(PartnerPlay, BothEnterTheListAndHearEachOthersLoginSpelled) {
  anna = Join("anna", "127.0.0.1");
  bert = Join("bert", "127.0.0.2");
  anna->EnterPartnerPlay();
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\not_partner.vgz"); })) << anna->Dump();
  EXPECT_EQ(anna->Screen(), SCREEN_PARTNER_SELECT);
  EXPECT_LT(anna->Index("play", "level3\\keys.vgz"), anna->Index("play", "level3\\not_partner.vgz"))
      << "the key instructions come first";
  bert->EnterPartnerPlay();
  EXPECT_TRUE(Serve({anna.get(), bert.get()}, [&] { return bert->SpelledAfterEntry() == "anna"; })) << bert->Dump();
  const int wait = bert->Index("http");
  ASSERT_GE(wait, 0);
  EXPECT_EQ(bert->lines[static_cast<std::size_t>(wait)].Str("url").rfind(
                service.BaseUrl() + "/kickvox/wait2.php?login=bert%20&%20user_id=", 0),
            0u)
      << "the wait request keeps its template's spaces";
  // F3 reloads Anna's list: Bert is there now. From the placeholder to one player the
  // count stays 1, so "new_list" is not played.
  const std::size_t mark = anna->Mark();
  anna->Run("key F3");
  EXPECT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->SpelledAfterEntry(mark) == "bert"; }))
      << anna->Dump(mark);
  EXPECT_FALSE(anna->Has("wave", "level3\\new_list.wav", mark));
  EXPECT_TRUE(LogHas("127.0.0.2 GET /kickvox/wait2.php 200 login=bert waiting"))
      << "the second game's requests come from its own address";
}

TEST_F(PartnerPlay, ADeclinedInvitationTakesBothBackToTheMainMenu) {
  Invite();
  const std::size_t mark = bert->Mark();
  anna->Run("key N");
  EXPECT_TRUE(anna->Has("send", "2"));
  EXPECT_EQ(anna->Screen(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(Serve({anna.get(), bert.get()}, [&] { return bert->Screen() == SCREEN_MAIN_MENU; })) << bert->Dump(mark);
  EXPECT_TRUE(bert->Has("play", "level3\\no.vgz", mark)) << "the guest hears no before the main menu";
  EXPECT_TRUE(LogHas("login=anna removed"));
  EXPECT_TRUE(LogHas("login=bert removed"));
}

TEST_F(PartnerPlay, AnAcceptedInvitationReachesTheMatchOnBothSides) {
  Invite();
  anna->Run("key Y");
  EXPECT_TRUE(anna->Has("send", "1"));
  EXPECT_TRUE(Serve({anna.get(), bert.get()},
                    [&] { return anna->Screen() == SCREEN_MAIN_MENU && bert->Screen() == SCREEN_MAIN_MENU; }))
      << anna->Dump() << "---\n"
      << bert->Dump();
  // Bert connected and sent the handshake; both began the match, which cannot start without
  // its sounds (this rig writes none): each told the other "&" and left partner play with the link closed.
  const int bertBegin = bert->Index("partner_match_begin");
  const int annaBegin = anna->Index("partner_match_begin");
  ASSERT_GE(bertBegin, 0);
  ASSERT_GE(annaBegin, 0);
  EXPECT_EQ(anna->lines[static_cast<std::size_t>(annaBegin)].Str("partner"), "bert");
  EXPECT_EQ(bert->lines[static_cast<std::size_t>(bertBegin)].Str("partner"), "anna");
  const testkit::TraceLine& handshake = bert->lines[static_cast<std::size_t>(bertBegin - 1)];
  EXPECT_EQ(handshake.ev, "send");
  EXPECT_EQ(handshake.Str("channel"), "main");
  EXPECT_EQ(handshake.Str("text").rfind("!bert|", 0), 0u);
  int received = -1;
  for (std::size_t i = 0; i < anna->lines.size() && received < 0; ++i)
    if (anna->lines[i].ev == "recv" && anna->lines[i].Str("channel") == "main") received = static_cast<int>(i);
  ASSERT_GE(received, 0);
  EXPECT_EQ(anna->lines[static_cast<std::size_t>(received)].Str("text").rfind(handshake.Str("text"), 0), 0u)
      << "the host took the handshake as the guest sent it";
  EXPECT_LT(received, annaBegin);
  EXPECT_TRUE(anna->Has("relay_stop"));
  EXPECT_TRUE(bert->Has("relay_stop"));
}

TEST_F(PartnerPlay, TheGuestLeavingDuringAPendingInvitationTakesTheHostBack) {
  Invite();
  bert->Run("key Esc");
  EXPECT_EQ(bert->Screen(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->Screen() == SCREEN_MAIN_MENU; })) << anna->Dump();
}

TEST_F(PartnerPlay, OnlyTheInviterMayOpenTheMatchPorts) {
  Invite();
  anna->Run("key Y");  // Bert is not served yet: he has not heard the answer
  // A third game on another address connects to Anna's first match port.
  const int third = ConnectFrom("127.0.0.3", portBase);
  ASSERT_GE(third, 0);
  ASSERT_EQ(::send(third, "!bert|1", 7, 0), 7);
  ASSERT_TRUE(Serve(
      {anna.get()}, [&] { return anna->Has("peer_refused"); }, 50))
      << anna->Dump();
  EXPECT_EQ(anna->lines[static_cast<std::size_t>(anna->Index("peer_refused"))].Str("from"), "127.0.0.3");
  EXPECT_FALSE(anna->Has("partner_match_begin")) << "the third game's handshake is not taken";
  pollfd p{third, POLLIN, 0};
  char byte = 0;
  EXPECT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_LE(::recv(third, &byte, 1, 0), 0) << "its connection is closed at once";
  ::close(third);
  // The inviter still gets in.
  EXPECT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->Has("partner_match_begin"); })) << anna->Dump();
}

TEST_F(PartnerPlay, AHandshakeWithoutABarIsRefusedWithoutAnAnswer) {
  Invite();
  anna->Run("key Y");
  // From the inviter's own address, before his game has heard the answer.
  const int fake = ConnectFrom("127.0.0.2", portBase);
  ASSERT_GE(fake, 0);
  ASSERT_EQ(::send(fake, "!bert", 5, 0), 5);
  const std::size_t mark = anna->Mark();
  EXPECT_TRUE(Serve(
      {anna.get()}, [&] { return anna->Screen() == SCREEN_MAIN_MENU; }, 50))
      << anna->Dump(mark);
  EXPECT_TRUE(anna->Has("handshake_refused", "bert", mark));
  EXPECT_FALSE(anna->Has("partner_match_begin"));
  EXPECT_FALSE(anna->Has("send", "&", mark)) << "no answer";
  ::close(fake);
}

TEST_F(PartnerPlay, TheListIsARingWithTheReturnPosition) {
  Player lone("anna", "127.0.0.1", service.BaseUrl(), portBase);
  lone.EnterPartnerPlay();
  ASSERT_TRUE(Serve({&lone}, [&] { return lone.Has("play", "level3\\not_partner.vgz"); })) << lone.Dump();
  std::size_t mark = lone.Mark();
  lone.Run("key Enter");  // nobody waiting: nothing to choose
  EXPECT_FALSE(lone.Has("http", {}, mark));
  EXPECT_EQ(lone.Screen(), SCREEN_PARTNER_SELECT);
  const struct {
    const char* key;
    const char* heard;
  } steps[] = {{"Up", "level3\\return.vgz"},
               {"Down", "level3\\not_partner.vgz"},
               {"Down", "level3\\return.vgz"},
               {"Down", "level3\\not_partner.vgz"}};
  for (const auto& step : steps) {
    mark = lone.Mark();
    lone.Run(std::string("key ") + step.key);
    EXPECT_TRUE(lone.Has("play", step.heard, mark)) << step.key << " should say " << step.heard;
  }
  lone.Run("key Up\nkey Enter");  // Enter on the return position leaves partner play
  EXPECT_EQ(lone.Screen(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(lone.Has("relay_stop"));
}

// Another program holds one of the eight ports: the player hears why partner play cannot
// start, and standard error names the ports and the setting that moves them.
TEST_F(PartnerPlay, APortHeldByAnotherProgramIsSaidAndNamed) {
  const int taken = Bound("127.0.0.1", portBase + 3);
  ASSERT_GE(taken, 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  Player lone("anna", "127.0.0.1", service.BaseUrl(), portBase);
  lone.EnterPartnerPlay();
  ::close(taken);
  EXPECT_EQ(lone.Screen(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(lone.Has("playwait", "level3\\ports_taken.vgz")) << lone.Dump();
  const std::string errors = kvtest::ReadAll(lone.ErrorsPath());
  EXPECT_NE(errors.find("port " + std::to_string(portBase + 3)), std::string::npos) << errors;
  EXPECT_NE(errors.find("peerPortBase"), std::string::npos) << errors;
}

TEST_F(PartnerPlay, AnUnreachableServiceIsHeardAndLeadsBackToTheMainMenu) {
  const int closed = Bound("127.0.0.1", 0);
  sockaddr_in a{};
  socklen_t length = sizeof a;
  ::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &length);
  Player lone("anna", "127.0.0.1", "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), portBase);
  lone.EnterPartnerPlay();
  ::close(closed);
  EXPECT_EQ(lone.Screen(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(lone.Has("playwait", "level3\\not_url.vgz"));
  EXPECT_TRUE(lone.Has("relay_stop")) << "the link is closed";
  // The ports are free again: a second try listens anew.
  const int fd = Bound("127.0.0.1", portBase);
  EXPECT_GE(fd, 0);
  if (fd >= 0) ::close(fd);
}

// A service that names the player himself as his chosen partner.
std::pair<int, std::string> Mirror(const std::string& target) {
  if (target.find("/show2.php") != std::string::npos) return {200, "0|anna^Ann^Self|"};
  if (target.find("/choose2.php") != std::string::npos) return {200, "0|anna|1|anna|127.0.0.1"};
  return {200, "0"};
}

TEST_F(PartnerPlay, ChoosingOneselfIsHeardAndTheListComesAgain) {
  kvtest::FakeHttp mirror(Mirror);
  Player lone("anna", "127.0.0.1", mirror.BaseUrl(), portBase);
  lone.EnterPartnerPlay();
  ASSERT_TRUE(Serve({&lone}, [&] { return lone.SpelledAfterEntry() == "anna"; })) << lone.Dump();
  const std::size_t mark = lone.Mark();
  lone.Run("key Enter");
  EXPECT_TRUE(lone.Has("playwait", "level3\\your_self.vgz", mark)) << lone.Dump(mark);
  EXPECT_TRUE(lone.Has("play", "level3\\keys.vgz", mark)) << "the list is shown again";
  EXPECT_FALSE(lone.Has("send", {}, mark)) << "no invitation to oneself";
  EXPECT_EQ(lone.Screen(), SCREEN_PARTNER_SELECT);
}

}  // namespace
