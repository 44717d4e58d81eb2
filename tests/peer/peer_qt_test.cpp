// The peer sockets on Qt Network, both ends in one process: what arrives while a receive
// notification is inside a blocking connect is announced afterwards, and closing a
// connection oneself gives no close notification (only the other end hears it), and a send
// that meets a reset connection fails.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "platform/peer.h"

namespace {

using platform::PeerEvent;
using platform::PeerSocket;

struct Seen {
  PeerSocket* socket;
  PeerEvent event;
};

// Two listening sockets on free ports of 127.0.0.1.
struct Listeners {
  PeerSocket* server[2] = {};
  uint16_t port[2] = {};
  Listeners() {
    for (int base = 40000 + getpid() % 1000 * 10; base < 60000; base += 10) {
      for (int i = 0; i < 2; ++i) {
        platform::PeerDestroy(server[i]);
        server[i] = platform::PeerCreate(i);
      }
      if (platform::PeerListen(server[0], "127.0.0.1", static_cast<uint16_t>(base), 5) &&
          platform::PeerListen(server[1], "127.0.0.1", static_cast<uint16_t>(base + 1), 5)) {
        port[0] = static_cast<uint16_t>(base);
        port[1] = static_cast<uint16_t>(base + 1);
        return;
      }
    }
  }
  ~Listeners() {
    for (PeerSocket* s : server) platform::PeerDestroy(s);
  }
};

std::string ReadAll(PeerSocket* s) {
  std::array<char, 64> buffer{};
  const int64_t n = platform::PeerRead(s, buffer.data(), buffer.size());
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

// Serves notifications until done() or 10 seconds have passed.
template <typename Done>
void ServeUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) platform::PeerServeEvents(20);
}

TEST(PeerQt, WhatArrivesDuringABlockingConnectInAReceiveIsAnnouncedAfterwards) {
  Listeners l;
  ASSERT_NE(l.port[0], 0);
  PeerSocket* accepted = platform::PeerCreate(10);
  PeerSocket* client = platform::PeerCreate(11);
  PeerSocket* other = platform::PeerCreate(12);
  PeerSocket* otherAccepted = platform::PeerCreate(13);
  std::vector<std::string> received;
  platform::PeerSetHandler([&](PeerSocket* s, PeerEvent e) {
    if (e == PeerEvent::Accept && s == l.server[0]) {
      ASSERT_TRUE(platform::PeerAccept(s, accepted));
    }
    if (e == PeerEvent::Accept && s == l.server[1]) {
      ASSERT_TRUE(platform::PeerAccept(s, otherAccepted));
    }
    if (e != PeerEvent::Receive || s != accepted) return;
    received.push_back(ReadAll(s));
    if (received.size() == 1) {
      // The partner's next message is on its way while this notification waits on a connect.
      ASSERT_TRUE(platform::PeerSend(client, "two"));
      ASSERT_TRUE(platform::PeerConnect(other, "127.0.0.1", l.port[1], ""));
    }
  });
  ASSERT_TRUE(platform::PeerConnect(client, "127.0.0.1", l.port[0], ""));
  ServeUntil([&] { return !platform::PeerAddress(accepted).empty(); });
  ASSERT_TRUE(platform::PeerSend(client, "one"));
  ServeUntil([&] { return received.size() >= 2; });
  EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
  platform::PeerSetHandler(nullptr);
  for (PeerSocket* s : {accepted, client, other, otherAccepted}) platform::PeerDestroy(s);
}

TEST(PeerQt, ClosingOneselfIsNoCloseNotificationTheOtherEndHearsIt) {
  Listeners l;
  ASSERT_NE(l.port[0], 0);
  PeerSocket* accepted = platform::PeerCreate(10);
  PeerSocket* client = platform::PeerCreate(11);
  std::vector<Seen> closes;
  platform::PeerSetHandler([&](PeerSocket* s, PeerEvent e) {
    if (e == PeerEvent::Accept) {
      ASSERT_TRUE(platform::PeerAccept(s, accepted));
    }
    if (e == PeerEvent::Close) closes.push_back({s, e});
  });
  ASSERT_TRUE(platform::PeerConnect(client, "127.0.0.1", l.port[0], ""));
  ServeUntil([&] { return !platform::PeerAddress(accepted).empty(); });
  platform::PeerDisconnect(accepted);
  ServeUntil([&] { return !closes.empty(); });
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].socket, client) << "only the other end is told";
  platform::PeerServeEvents(50);
  platform::PeerDestroy(client);
  EXPECT_EQ(closes.size(), 1u) << "destroying a socket tells nobody";
  platform::PeerSetHandler(nullptr);
  platform::PeerDestroy(accepted);
}

// The partner's game is gone (its system answered with a reset) before this side has
// served the close: the send must say it failed, so the caller can tell the player.
TEST(PeerQt, ASendThatMeetsAResetConnectionFails) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length), 0);
  PeerSocket* client = platform::PeerCreate(11);
  ASSERT_TRUE(platform::PeerConnect(client, "127.0.0.1", ntohs(at.sin_port), ""));
  const int far = accept(listener, nullptr, nullptr);
  ASSERT_GE(far, 0);
  ASSERT_TRUE(platform::PeerSend(client, "before"));
  const linger reset{1, 0};  // close with a reset, as a killed process's system may
  ASSERT_EQ(setsockopt(far, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
  close(far);
  usleep(50'000);  // the reset reaches this side's system; nothing is served meanwhile
  EXPECT_FALSE(platform::PeerSend(client, "after"));
  platform::PeerDestroy(client);
  close(listener);
}

}  // namespace

namespace {

// "::" listens for IPv4 partners too, and a connect from "::" goes out over IPv4:
// a player who sets it still plays one who has only IPv4.
TEST(PeerQt, TheIpv6AnyAddressTakesIpv4PartnersToo) {
  std::vector<Seen> seen;
  platform::PeerSetHandler([&](PeerSocket* s, PeerEvent e) { seen.push_back({s, e}); });
  PeerSocket* server = platform::PeerCreate(0);
  uint16_t port = 0;
  for (int p = 41000 + getpid() % 1000 * 10; p < 60000 && !port; p += 10)
    if (platform::PeerListen(server, "::", static_cast<uint16_t>(p), 5)) port = static_cast<uint16_t>(p);
  ASSERT_NE(port, 0);
  PeerSocket* client = platform::PeerCreate(1);
  ASSERT_TRUE(platform::PeerConnect(client, "127.0.0.1", port, "::")) << "an IPv4 partner, from \"::\"";
  ServeUntil([&] { return platform::PeerHasPending(server); });
  PeerSocket* accepted = platform::PeerCreate(2);
  ASSERT_TRUE(platform::PeerAccept(server, accepted));
  EXPECT_EQ(platform::PeerAddress(accepted), "127.0.0.1") << "in dotted form";
  for (PeerSocket* s : {accepted, client, server}) platform::PeerDestroy(s);
  platform::PeerSetHandler({});
}

}  // namespace
