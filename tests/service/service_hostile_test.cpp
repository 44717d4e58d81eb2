// Hostile and unlucky clients: slow, idle and oversized ones never stop the service from
// answering the others, oversized requests are refused at once with their own status,
// and idle connections are closed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/service/service_process.h"

namespace {

using kvtest::RawGet;
using kvtest::WaitTarget;

class HostileClients : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db")); }
  void TearDown() override {
    for (int fd : open) ::close(fd);
    EXPECT_EQ(service.Stop(), 0) << service.Log();
  }

  int Connect() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(service.port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    open.push_back(fd);
    return fd;
  }

  // Sends what it can of bytes (the service may close early), then reads the status line.
  int StatusAfterSending(const std::string& bytes) {
    const int fd = Connect();
    if (fd < 0) return -1;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 4096), MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) return -1;
    char buf[64] = {};
    if (::recv(fd, buf, sizeof buf - 1, 0) < 12) return -1;
    return std::string(buf).starts_with("HTTP/1.1 ") ? std::atoi(buf + 9) : -1;
  }

  // True once the service has closed the connection (within ten seconds); replies
  // still on their way are read and dropped.
  static bool ClosedByService(int fd) {
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) != 1) return false;
      char buf[4096];
      if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) return true;
    }
  }

  kvtest::TempDir dir;
  kvtest::ServiceProcess service;
  std::vector<int> open;
};

TEST_F(HostileClients, OversizedRequestsAreRefusedWithTheirOwnStatus) {
  const std::string get = "GET /kickvox/show2.php?login=ann HTTP/1.1\r\nHost: x\r\n";
  std::string manyHeaders = get;
  for (int i = 0; i < 400; ++i) manyHeaders += "X-Pad-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n";
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"a URI of 20 KB",
       "GET /kickvox/show2.php?login=ann&pad=" + std::string(20000, 'u') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"one header of 20 KB", get + "X-Pad: " + std::string(20000, 'h') + "\r\n\r\n", 431},
      {"400 headers of 100 bytes", manyHeaders + "\r\n", 431},
      {"a body announced at 300 MB", get + "Content-Length: 314572800\r\n\r\n" + std::string(1000, 'b'), 413},
      {"a chunked body of 64 KB",
       get + "Transfer-Encoding: chunked\r\n\r\n" + "10000\r\n" + std::string(65536, 'b') + "\r\n0\r\n\r\n", 413},
      {"a POST", "POST /kickvox/show2.php?login=ann HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusAfterSending(c.request), c.status) << c.what;
  ASSERT_EQ(RawGet(service.port(), WaitTarget("ann", "inst-a", "Ann", "Lee")).body, "0");
  EXPECT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=ann").body, "0|") << "still serving";
}

// Hundreds of slow and silent connections are held open while a player's requests are
// answered; the silent ones are closed by the service after a short idle time.
TEST_F(HostileClients, SlowAndIdleClientsDoNotStopThePlayers) {
  std::vector<int> silent, slow;
  for (int i = 0; i < 150; ++i) {
    const int s = Connect();
    ASSERT_GE(s, 0);
    silent.push_back(s);
    const int t = Connect();
    ASSERT_GE(t, 0);
    ASSERT_EQ(::send(t, "GET /kickvox/sh", 15, MSG_NOSIGNAL), 15);
    slow.push_back(t);
  }
  // An idle keep-alive connection: one answered request, then nothing.
  const int keepAlive = Connect();
  const std::string request = "GET /kickvox/show2.php?login=zed HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::send(keepAlive, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  ASSERT_EQ(RawGet(service.port(), WaitTarget("ann", "inst-a", "Ann", "Lee")).body, "0");
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=ann").body, "0|") << "request " << i;
  EXPECT_TRUE(ClosedByService(silent.front())) << "a silent connection is let go";
  EXPECT_TRUE(ClosedByService(keepAlive)) << "an idle keep-alive connection is let go";
  EXPECT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=ann").body, "0|");
}

}  // namespace
