// Two games find each other through the real kickvox-service, each in its own headless
// driver on its own address (127.0.0.1 and 127.0.0.2), driven side by side through
// their standard input and checked by what their traces say was heard and sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/audio/plain_waves.h"
#include "game/partner/partner_sound_table.h"
#include "game/shell/game_state.h"
#include "tests/service/service_process.h"
#include "tests/support/child_process.h"
#include "tests/support/game_dir.h"

namespace {

// A socket bound to address:port, or -1.
int Bound(const char* address, int port, int type = SOCK_STREAM) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

// A connection from address to 127.0.0.1:port, or -1.
int ConnectFrom(const char* address, int port) {
  const int fd = Bound(address, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  ::close(fd);
  return -1;
}

// Eight ports free on both game addresses.
int FreePortBase() {
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 200; ++attempt) {
    // Below the system's ephemeral range (32768 up), where outgoing connections take ports.
    const int base = 20000 + static_cast<int>(random() % 1500) * 8;
    bool free = true;
    for (const char* address : {"127.0.0.1", "127.0.0.2"})
      for (int k = 0; k < 8 && free; ++k) {
        const int fd = Bound(address, base + k);
        free = fd >= 0;
        if (fd >= 0) ::close(fd);
      }
    if (free) return base;
  }
  return 0;
}

class Player {
 public:
  Player(const std::string& login, const std::string& address, const std::string& serviceUrl, int portBase) {
    dir.WriteStartupFiles(100, 100);
    dir.WriteSound(kCheckConnectedSoundName, 100);
    for (const std::string& name : PartnerSoundNames()) dir.WriteSound(name, 100);
    dir.WriteText("config.dat", "Pat\nPlayer\nnone\n" + login);
    dir.WriteText("settings.ini", "serviceUrl = " + serviceUrl + "\npeerPortBase = " + std::to_string(portBase) +
                                      "\nlistenAddress = " + address + "\n");
    child = kvtest::Spawn({std::string(KV_BINARY_DIR) + "/kickvox-sim", "--dir", dir.path(), "--low-rate"});
  }
  ~Player() {
    ::close(child.in);
    if (!kvtest::WaitExit(child, 5000)) kvtest::Kill(child);
    ::close(child.out);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Runs script lines, then a dump; the trace lines they gave are kept.
  void Run(const std::string& script) {
    ASSERT_TRUE(kvtest::WriteLine(child, script + "\ndump"));
    std::vector<std::string> got;
    ASSERT_TRUE(kvtest::ReadLinesUntil(child, "\"ev\":\"state\"", 20000, got)) << "the driver stopped answering";
    for (const std::string& line : got) lines.push_back(testkit::ParseTraceLine(line));
  }
  // Menu, partner menu, Y: into partner play.
  void EnterPartnerPlay() { Run("key Ctrl\ntick 2\nkey Down\nkey Down\nkey Down\nkey Enter\nkey Y"); }

  [[nodiscard]] std::size_t Mark() const { return lines.size(); }
  [[nodiscard]] int Index(std::string_view ev, std::string_view text = {}, std::size_t from = 0) const {
    for (std::size_t i = from; i < lines.size(); ++i) {
      const testkit::TraceLine& l = lines[i];
      if (l.ev == ev && (text.empty() || l.Str("name") == text || l.Str("text") == text || l.Str("url") == text))
        return static_cast<int>(i);
    }
    return -1;
  }
  [[nodiscard]] bool Has(std::string_view ev, std::string_view text = {}, std::size_t from = 0) const {
    return Index(ev, text, from) >= 0;
  }
  [[nodiscard]] int64_t Screen() const {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (it->ev == "state") return it->Int("screen");
    return -1;
  }
  // The letter sounds played right after the entry sound at or after from, as text.
  [[nodiscard]] std::string SpelledAfterEntry(std::size_t from = 0) const {
    std::string spelled;
    int at = Index("play", "level3\\partner.vgz", from);
    if (at < 0) return spelled;
    for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines.size(); ++i) {
      if (lines[i].ev != "play") continue;
      const std::string name = lines[i].Str("name");
      if (name.rfind("score\\", 0) != 0 || name.size() != 11) break;
      spelled += static_cast<char>(std::tolower(static_cast<unsigned char>(name[6])));
    }
    return spelled;
  }
  [[nodiscard]] std::string Dump(std::size_t from = 0) const {
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].ev != "load" && lines[i].ev != "release" && lines[i].ev != "state")
        text += lines[i].ev + " " + lines[i].Str("name") + lines[i].Str("text") + lines[i].Str("url") + "\n";
    return text;
  }

  testkit::GameDir dir;
  kvtest::Child child;
  std::vector<testkit::TraceLine> lines;
};

// Serves both games' sockets and ticks them along until done() holds.
bool Serve(const std::vector<Player*>& players, const std::function<bool()>& done, int rounds = 600) {
  for (int i = 0; i < rounds; ++i) {
    if (done()) return true;
    for (Player* p : players) p->Run("net 5\ntick 2");
  }
  return done();
}

class PartnerPlay : public ::testing::Test {
 protected:
  // The service writes its log line after its reply: give it a moment.
  bool LogHas(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (service.Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void SetUp() override {
    ASSERT_TRUE(service.Start(db.path() + "/kickvox.db"));
    portBase = FreePortBase();
    ASSERT_NE(portBase, 0);
  }
  std::unique_ptr<Player> Join(const std::string& login, const std::string& address) {
    return std::make_unique<Player>(login, address, service.BaseUrl(), portBase);
  }
  // Anna waits in the list; Bert enters after her and invites her. Anna hears the question.
  void Invite() {
    anna = Join("anna", "127.0.0.1");
    bert = Join("bert", "127.0.0.2");
    anna->EnterPartnerPlay();
    ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\not_partner.vgz"); }));
    bert->EnterPartnerPlay();
    ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return bert->SpelledAfterEntry() == "anna"; }))
        << bert->Dump();
    bert->Run("key Enter");
    ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->Has("play", "level3\\question.vgz"); }))
        << anna->Dump();
  }

  kvtest::TempDir db;
  kvtest::ServiceProcess service;
  int portBase = 0;
  std::unique_ptr<Player> anna, bert;
};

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
      << anna->Dump() << "---\n" << bert->Dump();
  // Bert connected and sent the handshake; both began the match, which cannot start yet:
  // each told the other "&" and left partner play with the link closed.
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
  ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("peer_refused"); }, 50)) << anna->Dump();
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
  EXPECT_TRUE(Serve({anna.get()}, [&] { return anna->Screen() == SCREEN_MAIN_MENU; }, 50)) << anna->Dump(mark);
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
  } steps[] = {{"Up", "level3\\return.vgz"}, {"Down", "level3\\not_partner.vgz"},
               {"Down", "level3\\return.vgz"}, {"Down", "level3\\not_partner.vgz"}};
  for (const auto& step : steps) {
    mark = lone.Mark();
    lone.Run(std::string("key ") + step.key);
    EXPECT_TRUE(lone.Has("play", step.heard, mark)) << step.key << " should say " << step.heard;
  }
  lone.Run("key Up\nkey Enter");  // Enter on the return position leaves partner play
  EXPECT_EQ(lone.Screen(), SCREEN_MAIN_MENU);
  EXPECT_TRUE(lone.Has("relay_stop"));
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
class MirrorService {
 public:
  MirrorService() {
    listener_ = Bound("127.0.0.1", 0);
    ::listen(listener_, 8);
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~MirrorService() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  [[nodiscard]] std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    while (!stop_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      char buffer[2048] = {};
      const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
      const std::string request(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
      std::string body = "0";
      if (request.find("/show2.php") != std::string::npos) body = "0|anna^Ann^Self|";
      if (request.find("/choose2.php") != std::string::npos) body = "0|anna|1|anna|127.0.0.1";
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\nConnection: close\r\n\r\n" + body;
      [[maybe_unused]] ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(PartnerPlay, ChoosingOneselfIsHeardAndTheListComesAgain) {
  MirrorService mirror;
  Player lone("anna", "127.0.0.1", mirror.Url(), portBase);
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
