#pragma once
// Two games side by side for partner play: each a headless driver on its own address
// (127.0.0.1, 127.0.0.2) with its own settings, both talking to the real kickvox-service,
// driven through their standard input and read through their traces.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/audio/plain_waves.h"
#include "game/partner/chat_sound_table.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/partner/partner_sound_table.h"
#include "game/screens/game_over_sound_table.h"
#include "game/shell/game_state.h"
#include "tests/service/service_process.h"
#include "tests/support/child_process.h"
#include "tests/support/game_dir.h"
#include "tests/support/trace_record.h"
#include "tests/support/read_all.h"

namespace partnerrig {

// A socket bound to address:port, or -1.
inline int Bound(const char* address, int port, int type = SOCK_STREAM) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

// A connection from address to game:port (the first game's address unless said), or -1.
inline int ConnectFrom(const char* address, int port, const char* game = "127.0.0.1") {
  const int fd = Bound(address, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, game, &to.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  ::close(fd);
  return -1;
}

// Eight ports free on both game addresses.
inline int FreePortBase() {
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
  // matchSounds: the networked match's sounds and the result phrases, so that the match
  // can start (without them it cannot, and both games leave partner play).
  // installationId: empty, the game makes its own on its first start.
  Player(const std::string& login, const std::string& address, const std::string& serviceUrl, int portBase,
         bool matchSounds = false, int seed = 1, const std::string& installationId = {}, bool chatSounds = false)
      : login_(login) {
    dir.WriteStartupFiles(100, 100);
    if (matchSounds) {
      for (const MatchSoundEntry& e : PartnerMatchSoundEntries()) dir.WriteSound(e.name, 100);
      for (const OutcomeSound& o : OutcomeSounds()) dir.WriteSound(o.name, 100);
    }
    if (chatSounds)
      for (const std::string& name : ChatSoundNames()) dir.WriteSound(name, 100);
    dir.WriteSound(kCheckConnectedSoundName, 100);
    for (const std::string& name : PartnerSoundNames()) dir.WriteSound(name, 100);
    dir.WriteText("config.dat", "Pat\nPlayer\nnone\n" + login);
    dir.WriteText("settings.ini", "serviceUrl = " + serviceUrl + "\npeerPortBase = " + std::to_string(portBase) +
                                      "\nlistenAddress = " + address + "\n" +
                                      (installationId.empty() ? "" : "installationId = " + installationId + "\n"));
    // The sanitized driver: every peer path over real sockets runs under AddressSanitizer
    // and UBSan, and what they report ends up in the errors file.
    child = kvtest::Spawn({std::string(KV_BINARY_DIR) + "/kickvox-sim-san", "--dir", dir.path(), "--no-render",
                           "--seed", std::to_string(seed)},
                          ErrorsPath());
  }
  // The driver ends when its script does; a sanitizer's report (a leak is found at the
  // exit) or any other unclean end fails the test. A driver the test killed is not heard.
  ~Player() {
    ::close(child.in);
    const bool running = child.pid > 0;
    int status = 0;
    const bool ended = kvtest::WaitExit(child, 30000, &status);
    if (!ended) kvtest::Kill(child);
    ::close(child.out);
    if (!running) return;
    const std::string errors = kvtest::ReadAll(ErrorsPath());
    EXPECT_TRUE(ended && status == 0 && errors.find("Sanitizer") == std::string::npos &&
                errors.find("runtime error") == std::string::npos)
        << "the driver of " << dir.path() << (ended ? " ended with " + std::to_string(status) : " did not end") << ":\n"
        << errors;
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Runs script lines, then a dump; the trace lines they gave are kept.
  void Run(const std::string& script) {
    ASSERT_TRUE(kvtest::WriteLine(child, script + "\ndump"));
    std::vector<std::string> got;
    ASSERT_TRUE(kvtest::ReadLinesUntil(child, "\"ev\":\"state\"", 20000, got)) << "the driver stopped answering:\n"
                                                                               << kvtest::ReadAll(ErrorsPath());
    for (const std::string& line : got) lines.push_back(testkit::ParseTraceLine(line));
    testkit::RecordTrace(login_, got);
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
      if (lines[i].ev != "release" && lines[i].ev != "state")
        text += lines[i].ev + " " + lines[i].Str("name") + lines[i].Str("text") + lines[i].Str("url") + "\n";
    return text;
  }

  [[nodiscard]] std::string ErrorsPath() const { return dir.path() + "driver_errors.txt"; }

  testkit::GameDir dir;
  kvtest::Child child;
  std::vector<testkit::TraceLine> lines;

 private:
  std::string login_;
};

// The number of the last state line's field, -999999 before the first state line.
int64_t Last(const Player& p, const std::string& field) {
  for (auto it = p.lines.rbegin(); it != p.lines.rend(); ++it)
    if (it->ev == "state") return it->Int(field);
  return -999999;
}

int OnChannelCount(const Player& p, std::string_view ev, std::string_view channel) {
  int n = 0;
  for (const testkit::TraceLine& l : p.lines)
    if (l.ev == ev && l.Str("channel") == channel) ++n;
  return n;
}

// Serves both games' sockets and ticks them along until done() holds.
inline bool Serve(const std::vector<Player*>& players, const std::function<bool()>& done, int rounds = 600) {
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
    return std::make_unique<Player>(login, address, service.BaseUrl(), portBase, matchSounds, seed++,
                                    installation.empty() ? "" : installation + "-" + login, chatSounds);
  }
  // Anna waits in the list; Bert enters after her and invites her. Anna hears the question.
  void Invite() {
    anna = Join("anna", "127.0.0.1");
    bert = Join("bert", "127.0.0.2");
    anna->EnterPartnerPlay();
    ASSERT_TRUE(Serve({anna.get()}, [&] { return anna->Has("play", "level3\\not_partner.vgz"); })) << anna->Dump();
    bert->EnterPartnerPlay();
    ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return bert->SpelledAfterEntry() == "anna"; })) << bert->Dump();
    bert->Run("key Enter");
    ASSERT_TRUE(Serve({anna.get(), bert.get()}, [&] { return anna->Has("play", "level3\\question.vgz"); }))
        << anna->Dump();
  }

  kvtest::TempDir db;
  kvtest::ServiceProcess service;
  int portBase = 0;
  std::unique_ptr<Player> anna, bert;
  bool matchSounds = false;  // Join gives the games what the match needs
  bool chatSounds = false;   // ... and what the chat needs
  int seed = 1;
  // Set: each login keeps one installation from game to game, as on a player's computer.
  std::string installation;
};

// Two games in a networked match, ticked round by round.
class PartnerMatchPlay : public PartnerPlay {
 protected:
  // Both games in the match, the kick-off phrase over on both.
  void Start() {
    matchSounds = true;
    Invite();
    anna->Run("key Y");
    // The guest's repeat of the toss reaches the host too: arriving after a first kick,
    // it would take the ball back there.
    ASSERT_TRUE(Serve({anna.get(), bert.get()},
                      [&] {
                        return Last(*anna, "screen") == SCREEN_PARTNER_MATCH &&
                               Last(*bert, "screen") == SCREEN_PARTNER_MATCH && Last(*anna, "kickoffPending") == 0 &&
                               Last(*bert, "kickoffPending") == 0 &&
                               OnChannelCount(*anna, "recv", "ball") == OnChannelCount(*bert, "send", "ball");
                      }))
        << Last(*anna, "screen") << " " << Last(*bert, "screen") << " " << Last(*anna, "kickoffPending") << " "
        << Last(*bert, "kickoffPending") << "\n"
        << anna->Dump() << "---\n"
        << bert->Dump();
  }
  // One tick on each side, sockets served before it.
  void Both(const std::string& annaScript = {}, const std::string& bertScript = {}) {
    anna->Run(annaScript.empty() ? "net 2\ntick 1" : annaScript + "\nnet 2\ntick 1");
    bert->Run(bertScript.empty() ? "net 2\ntick 1" : bertScript + "\nnet 2\ntick 1");
  }
  bool Until(const std::function<bool()>& done, int rounds = 600) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      Both();
    }
    return done();
  }
  Player& Side(bool isAnna) { return isAnna ? *anna : *bert; }
  void Keys(Player& p, const std::string& script) {
    if (&p == anna.get()) Both(script);
    else Both({}, script);
  }
};

}  // namespace partnerrig
