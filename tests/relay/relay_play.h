#pragma once
// Two games and the real service in network namespaces: the open side, homes behind
// routers that translate addresses, the service with its relay on the open side.
#include <memory>
#include <string>
#include <vector>

#include "tests/partner/partner_rig.h"
#include "tests/relay/net_lab.h"

namespace relayplay {

using partnerrig::Last;
using partnerrig::Player;
using partnerrig::Serve;

constexpr int kPortBase = 2300;  // every game and the relay as shipped: each home has its own ports

// Where a player sits: on the open side, behind one router (that may pass the game's
// ports on to him), or behind two.
enum class Place { Open, Home, HomeForwarding, TwoRouters };

class RelayPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!lab.Ready()) GTEST_SKIP() << "no network namespaces: " << lab.Why();
    netlab::Inside in(lab, "o");
    ASSERT_TRUE(in.ok());
    service.listen = std::string(netlab::kOpenGateway) + ":8457";
    ASSERT_TRUE(service.Start(db.path() + "/kickvox.db", {"--relay-ports", std::to_string(kPortBase)}))
        << service.Log();
  }

  // A computer for name at place; n numbers its networks. Gives its namespace's name.
  std::string Place(const std::string& name, enum Place place, int n) {
    const std::string lan = "192.168." + std::to_string(10 + n);
    switch (place) {
      case Place::Open: EXPECT_TRUE(lab.Computer(name, "o", "203.0.113." + std::to_string(20 + n), "")); break;
      case Place::Home:
      case Place::HomeForwarding:
        EXPECT_TRUE(lab.Router("r" + name, "o", "203.0.113." + std::to_string(40 + n), "", lan));
        EXPECT_TRUE(lab.Computer(name, "r" + name, lan + ".2", lan + ".1"));
        if (place == Place::HomeForwarding) {
          EXPECT_TRUE(lab.Forward("r" + name, kPortBase, kPortBase + 7, lan + ".2"));
        }
        break;
      case Place::TwoRouters: {
        const std::string outer = "192.168." + std::to_string(30 + n);
        EXPECT_TRUE(lab.Router("c" + name, "o", "203.0.113." + std::to_string(60 + n), "", outer));
        EXPECT_TRUE(lab.Router("r" + name, "c" + name, outer + ".2", outer + ".1", lan));
        EXPECT_TRUE(lab.Computer(name, "r" + name, lan + ".2", lan + ".1"));
        break;
      }
    }
    return name;
  }
  std::unique_ptr<Player> Join(const std::string& login, const std::string& where) {
    netlab::Inside in(lab, where);
    EXPECT_TRUE(in.ok());
    return std::make_unique<Player>(login, "0.0.0.0", "http://" + std::string(netlab::kOpenGateway) + ":8457",
                                    kPortBase, true, seed++);
  }
  bool LogHas(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (service.Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // host waits (and is probed), guest sees him and invites; host hears the question.
  void Invite(Player& host, const std::string& hostLogin, Player& guest, const std::vector<Player*>& all) {
    host.EnterPartnerPlay();
    // The guest waits at its intro meanwhile: ticked past it, its menu would start elsewhere.
    ASSERT_TRUE(Serve({&host}, [&] {
      const std::string log = service.Log();
      return log.find("login=" + hostLogin + " relayed") != std::string::npos ||
             log.find("login=" + hostLogin + " reached directly") != std::string::npos;
    })) << service.Log();
    guest.EnterPartnerPlay();
    ASSERT_TRUE(Serve(all, [&] { return guest.SpelledAfterEntry() == hostLogin; })) << guest.Dump();
    guest.Run("key Enter");
    ASSERT_TRUE(Serve(all, [&] { return host.Has("play", "level3\\question.vgz"); })) << host.Dump() << "---\n"
                                                                                      << guest.Dump() << "---\n"
                                                                                      << service.Log();
  }
  static bool InMatch(const Player& p) {
    return Last(p, "screen") == SCREEN_PARTNER_MATCH && Last(p, "kickoffPending") == 0;
  }
  // What one side sent on a channel, and what the other took in, in order.
  static std::vector<std::string> Texts(const Player& p, const std::string& ev, const std::string& channel) {
    std::vector<std::string> out;
    for (const testkit::TraceLine& l : p.lines) {
      if (l.ev != ev || l.Str("channel") != channel) continue;
      std::string text = l.Str("text");
      // The host's trace names an invitation by its login alone.
      if (channel == "control" && text.starts_with('!')) text = text.substr(0, text.find('|'));
      out.push_back(text);
    }
    return out;
  }
  static void EveryMessageArrived(const Player& from, const Player& to) {
    for (const char* channel : {"main", "event", "announce", "ball", "control"})
      EXPECT_EQ(Texts(from, "send", channel), Texts(to, "recv", channel)) << channel;
  }

  netlab::Lab lab;  // made first, removed last: the games and the service end inside it
  kvtest::TempDir db;
  kvtest::ServiceProcess service;
  int seed = 1;
};

}  // namespace relayplay
