// The relay's lines over real sockets on loopback, the test playing both games: the
// verdict of the probe, a guest's connections carried byte for byte after its choose
// and closed together, and every connection that has no business there closed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/service/service_process.h"

namespace {

using kvtest::RawGet;
using kvtest::WaitTarget;

int Socket(const char* from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Returns -1 when binding or connecting fails, and closes the socket itself in that case;
// otherwise the caller owns it.
int Connect(const char* from, int port) {
  const int fd = Socket(from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// What arrives within ms (up to a line's end when line); "<closed>" when the other end closed first.
std::string Read(int fd, int ms = 5000, bool line = false) {
  std::string got;
  while (!line || got.find('\n') == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // The limit applies to each wait, not to the whole call. A timeout leaves the loop with what
    // has come so far, so silence gives an empty string and differs from "<closed>".
    if (::poll(&p, 1, ms) <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An error such as a reset counts as closed too. Bytes that came before the close are returned
    // instead of the marker, so "<closed>" also proves that nothing was sent first.
    if (n <= 0) return got.empty() ? "<closed>" : got;
    got.append(buffer, static_cast<std::size_t>(n));
    if (!line) break;
  }
  return got;
}

void Write(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Eight free ports on 127.0.0.1 for the relay, and one with nothing behind it for a game.
int FreeBase() {
  // Seeding with the process id lets test programs running side by side start their search at
  // different places.
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 200; ++attempt) {
    // Steps of nine keep two different candidates from overlapping: a draw of 5 gives 21045 to
    // 21053. The highest port possible is 29999, below the range from which Linux by default picks
    // ports for outgoing connections.
    const int base = 21000 + static_cast<int>(random() % 1000) * 9;
    bool free = true;
    for (int k = 0; k < 9 && free; ++k) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(base + k));
      ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
      free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
    }
    if (free) return base;
  }
  return 0;
}

class RelayLines : public ::testing::Test {
 protected:
  void SetUp() override {
    base = FreeBase();
    ASSERT_NE(base, 0);
    ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db", {"--relay-ports", std::to_string(base)})) << service.Log();
    const auto wait = RawGet(service.port(), WaitTarget("ann", "i-ann", "Ann", "Lee"));
    // The relay's control port is the eighth of its ports. With a base of 21045 the answer must
    // begin "0|21052|", and all that follows is the token.
    const std::string prefix = "0|" + std::to_string(base + 7) + "|";
    ASSERT_EQ(wait.body.rfind(prefix, 0), 0u) << "the wait names the relay's control port: " << wait.body;
    token = wait.body.substr(prefix.size());
  }
  // Ann's game registers; nothing answers at her control port (base + 8), so she is relayed.
  int Register() {
    const int link = Connect("127.0.0.1", base + 7);
    Write(link, "HOST ann " + token + " " + std::to_string(base + 8) + "\n");
    // A longer wait than usual, because the verdict comes only after the service has tried her
    // control port.
    const std::string verdict = Read(link, 8000, true);
    EXPECT_EQ(verdict.rfind("RELAY ", 0), 0u) << verdict;
    // Cuts off the word and the line feed: "RELAY abc\n" has 10 characters, so 3 are taken from
    // position 6, giving "abc".
    secret = verdict.substr(6, verdict.size() - 7);
    return link;
  }
  // The host's game answers an OPEN line with a connection of its own.
  int DialFor(int link, int port, const char* guestAddress) {
    // port here is the offset from base, not a TCP port: a guest who connects to base + 7 is
    // announced as 7, one who connects to base as 0.
    const std::string open = Read(link, 5000, true);
    const std::string expected = " " + std::to_string(port) + " " + guestAddress + "\n";
    EXPECT_EQ(open.rfind("OPEN ", 0), 0u) << open;
    EXPECT_NE(open.find(expected), std::string::npos) << open;
    const std::string pair = open.substr(5, open.find(' ', 5) - 5);
    const int data = Connect("127.0.0.1", base + 7);
    Write(data, "DATA " + pair + " " + std::to_string(port) + " " + secret + "\n");
    return data;
  }

  kvtest::TempDir dir;
  kvtest::ServiceProcess service;
  int base = 0;
  std::string token, secret;
};

TEST_F(RelayLines, AGuestsConnectionsAreCarriedUnchangedAndCloseTogether) {
  const int link = Register();
  ASSERT_EQ(RawGet(service.port(), WaitTarget("bob", "i-bob", "Bob", "Day"), "127.0.0.2").status, 200);
  const auto choose = RawGet(service.port(), "/kickvox/choose2.php?login=bob&login2=ann", "127.0.0.2");
  EXPECT_EQ(choose.body.substr(choose.body.rfind('|')), "|127.0.0.1") << "the relay's address: " << choose.body;
  const int guest7 = Connect("127.0.0.2", base + 7);
  Write(guest7, "!bob|Bob|Day");
  const int host7 = DialFor(link, 7, "127.0.0.2");
  EXPECT_EQ(Read(host7), "!bob|Bob|Day") << "the invitation, byte for byte";
  EXPECT_EQ(Read(Connect("127.0.0.3", base), 3000), "<closed>") << "a match port from another address";
  // The host's "1" accepts the invitation, and the match ports open to the guest only after it.
  // Reading it at the guest's end makes sure the relay has passed it on before base is tried.
  Write(host7, "1");
  EXPECT_EQ(Read(guest7), "1");
  const int guest0 = Connect("127.0.0.2", base);
  const int host0 = DialFor(link, 0, "127.0.0.2");
  Write(guest0, "!bob|1");
  EXPECT_EQ(Read(host0), "!bob|1");
  // The length is given because the middle byte is a zero, which would otherwise end the string
  // after "&".
  Write(host0, std::string("&\0x", 3));
  EXPECT_EQ(Read(guest0), std::string("&\0x", 3)) << "any byte goes as it is";
  ::close(guest7);
  // Only the guest's control connection was closed, yet the other three connections of the pair
  // must end as well.
  EXPECT_EQ(Read(host7), "<closed>");
  EXPECT_EQ(Read(host0), "<closed>") << "a pair's connections close together";
  EXPECT_EQ(Read(guest0), "<closed>");
  for (const int fd : {link, host7, host0, guest0}) ::close(fd);
}

// Connections that have no business with the relay: each is closed without a byte.
TEST_F(RelayLines, WhatIsNotAGameOfAPairIsClosed) {
  const int link = Register();
  // 300 bytes without a line feed: the relay must give up on the line instead of waiting for its
  // end.
  const std::string longLine(300, 'x');
  const struct {
    const char* what;
    const char* from;
    std::string bytes;
  } cases[] = {
      {"an invitation without a choose", "127.0.0.2", "!bob|Bob|Day"},
      {"a login longer than a login", "127.0.0.2", "!abcdefghij"},
      {"a host line with a token that is not his", "127.0.0.1", "HOST ann nottoken 30000\n"},
      {"a host line for a login that did not wait", "127.0.0.1", "HOST eve " + token + " 30000\n"},
      {"a connection for a pair that does not exist", "127.0.0.1", "DATA 1 7 " + secret + "\n"},
      {"a line that never ends", "127.0.0.1", longLine},
      {"a word it does not know", "127.0.0.1", "GET / HTTP/1.1\r\n"},
  };
  // No choose has been made yet, so no pair exists during these rows. That is why even a DATA line
  // with the right secret is refused.
  for (const auto& c : cases) {
    const int fd = Connect(c.from, base + 7);
    Write(fd, c.bytes);
    EXPECT_EQ(Read(fd), "<closed>") << c.what;
    ::close(fd);
  }
  // A choose from one address does not open the relay to another.
  ASSERT_EQ(RawGet(service.port(), WaitTarget("bob", "i-bob", "Bob", "Day"), "127.0.0.2").status, 200);
  ASSERT_EQ(RawGet(service.port(), "/kickvox/choose2.php?login=bob&login2=ann", "127.0.0.2").status, 200);
  // The login is one that has chosen, so the address is the only thing wrong with this invitation.
  const int elsewhere = Connect("127.0.0.3", base + 7);
  Write(elsewhere, "!bob|Bob|Day");
  EXPECT_EQ(Read(elsewhere), "<closed>") << "bob's login from another address";
  // The pair exists now: a host connection with the wrong secret is still refused.
  const int guest7 = Connect("127.0.0.2", base + 7);
  Write(guest7, "!bob|Bob|Day");
  const std::string open = Read(link, 5000, true);
  const int wrong = Connect("127.0.0.1", base + 7);
  // The pair's number is taken from the real OPEN line, so only the secret differs from what
  // DialFor would send.
  Write(wrong, "DATA " + open.substr(5, open.find(' ', 5) - 5) + " 7 0123\n");
  EXPECT_EQ(Read(wrong), "<closed>") << "a data line with another secret";
  // This comes from the guest's own address, but the host has not answered "1", so the match port
  // stays shut to him.
  EXPECT_EQ(Read(Connect("127.0.0.2", base + 3), 3000), "<closed>") << "a match port before the host's answer";
  for (const int fd : {link, elsewhere, guest7, wrong}) ::close(fd);
}

// A game the service reaches at its control port needs no relay: told so, its link closes.
TEST_F(RelayLines, AGameTheProbeReachesIsToldToPlayDirectly) {
  const int game = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(base + 8));
  ::inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
  // The game has to be listening before its HOST line goes out, since the service dials the port
  // named there.
  ASSERT_EQ(::bind(game, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(game, 4), 0);
  const int link = Connect("127.0.0.1", base + 7);
  Write(link, "HOST ann " + token + " " + std::to_string(base + 8) + "\n");
  const int probe = ::accept(game, nullptr, nullptr);
  const std::string nonce = Read(probe, 5000, true);
  ASSERT_EQ(nonce.rfind('?', 0), 0u) << nonce;
  // The probe's line is "?" and a nonce. Dropping the first character keeps the line feed, so
  // "?abc\n" is answered with "SEEN abc\n" and needs no ending added.
  Write(link, "SEEN " + nonce.substr(1));
  EXPECT_EQ(Read(link, 5000, true), "DIRECT\n");
  EXPECT_EQ(Read(link), "<closed>");
  ASSERT_EQ(RawGet(service.port(), WaitTarget("bob", "i-bob", "Bob", "Day"), "127.0.0.2").status, 200);
  const auto choose = RawGet(service.port(), "/kickvox/choose2.php?login=bob&login2=ann", "127.0.0.2");
  EXPECT_EQ(choose.body.substr(choose.body.rfind('|')), "|127.0.0.1") << choose.body;
  EXPECT_EQ(service.Log().find("(relayed)"), std::string::npos) << "ann's own address, not the relay";
  for (const int fd : {game, link, probe}) ::close(fd);
}

}  // namespace
