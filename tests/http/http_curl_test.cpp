// The game's HTTP layer against the real service: replies of any status, the
// bounded body, failures, proxy variables, and percent-encoding that survives
// the round trip byte for byte.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/http.h"
#include "tests/service/service_process.h"

namespace {

using platform::HttpGet;
using platform::HttpReply;

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db", kvtest::kManyLogins)); }
  void TearDown() override { EXPECT_EQ(service.Stop(), 0); }

  std::string Wait(const std::string& login, const std::string& first, const std::string& last) {
    using platform::PercentEncode;
    HttpReply r;
    EXPECT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/wait2.php?login=" + PercentEncode(login) +
                            "%20&%20user_id=" + PercentEncode("id-" + login) + "%20&f_name=" + PercentEncode(first) +
                            "%20&l_name=" + PercentEncode(last),
                        10000, r));
    return r.body;
  }

  kvtest::TempDir dir;
  kvtest::ServiceProcess service;
};

// The game's listen address is where its requests go out from only when it is a concrete
// address of the service's family: "::" (IPv4 and IPv6 partners) must not cut off an IPv4 service.
TEST_F(HttpTest, RequestsGoOutFromAConcreteAddressOfTheServicesFamilyOnly) {
  const struct {
    const char* local;
    const char* seen;
  } cases[] = {{"127.0.0.2", "127.0.0.2"},
               {"", "127.0.0.1"},
               {"0.0.0.0", "127.0.0.1"},
               {"::", "127.0.0.1"},
               {"::1", "127.0.0.1"}};
  for (const auto& c : cases) {
    HttpReply r;
    const std::string login = "from" + std::to_string(&c - cases);
    ASSERT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/show2.php?login=" + login, 100, r, c.local)) << c.local;
    // The service writes its log line after its reply.
    const std::string line = std::string(" ") + c.seen + " GET /kickvox/show2.php 404 refused: unknown login " + login;
    for (int i = 0; i < 100 && service.Log().find(line) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(service.Log().find(line), std::string::npos) << c.local << "\n" << service.Log();
  }
}

// A port with nothing listening: bound, closed, not reused at once.
int DeadPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  const bool bound =
      bind(fd, reinterpret_cast<sockaddr*>(&a), n) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0;
  close(fd);
  return bound ? ntohs(a.sin_port) : 0;  // nothing listens on port 0 either
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(PercentEncode, EncodesEverythingButUnreservedBytes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {" ", "%20"},
      {"&=?/#%+", "%26%3D%3F%2F%23%25%2B"},
      {"ann@example.org", "ann%40example.org"},
      {"Zo\xeb", "Zo%EB"},
      {std::string("a\0b", 3), "a%00b"},
      {"\x9d\xff", "%9D%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::PercentEncode(c.in), c.out) << c.in;
}

// Every byte a name may hold goes out encoded and comes back in the list unchanged.
TEST_F(HttpTest, EncodedNamesComeBackByteForByte) {
  std::string first, last;
  for (int c = 0x20; c < 0x100; ++c) {
    if (c == '|' || c == '^' || c == 0x7f) continue;
    (c < 0x90 ? first : last) += static_cast<char>(c);
  }
  first.resize(99);
  ASSERT_EQ(Wait("ann", first, last.substr(0, 99)), "0");
  ASSERT_EQ(Wait("bob", "B", "B"), "0");
  HttpReply r;
  ASSERT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/show2.php?login=bob", 10000, r));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "0|ann^" + first + "^" + last.substr(0, 99) + "|");
}

// A refusal is still a reply: true, its status and its text.
TEST_F(HttpTest, RefusalsAreRepliesWithTheirStatus) {
  HttpReply r;
  ASSERT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/show2.php?login=nobody", 10000, r));
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "error: unknown login nobody");
}

// The body stops at the bound; the call still succeeds.
TEST_F(HttpTest, BodyIsBounded) {
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Wait("p" + std::to_string(i), "First", "Last"), "0");
  HttpReply whole, cut;
  ASSERT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/show2.php?login=p0", 10000, whole));
  ASSERT_GT(whole.body.size(), 100u);
  ASSERT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/show2.php?login=p0", 100, cut));
  EXPECT_EQ(cut.body, whole.body.substr(0, 100));
  ASSERT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/show2.php?login=p0", 0, cut));
  EXPECT_EQ(cut.status, 200);
  EXPECT_EQ(cut.body, "");
}

// The standard proxy variables are honoured: a dead proxy fails the request,
// no_proxy sends it direct again.
TEST_F(HttpTest, ProxyVariablesAreHonoured) {
  const std::string deadProxy = "http://127.0.0.1:" + std::to_string(DeadPort());
  ScopedEnv proxy("http_proxy", deadProxy.c_str());
  ScopedEnv noProxyUpper("NO_PROXY", nullptr);
  HttpReply r;
  {
    ScopedEnv noProxy("no_proxy", nullptr);
    EXPECT_FALSE(HttpGet(service.BaseUrl() + "/kickvox/scores", 100000, r));
  }
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  EXPECT_TRUE(HttpGet(service.BaseUrl() + "/kickvox/scores", 100000, r));
  EXPECT_EQ(r.status, 200);
}

TEST(HttpFailures, NoReplyIsFalse) {
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(DeadPort()) + "/kickvox/show2.php?login=a",
      "not a url",
      "file:///etc/hostname",
      "ftp://127.0.0.1/x",
  };
  for (const auto& url : urls) {
    HttpReply r;
    r.body = "stale";
    EXPECT_FALSE(HttpGet(url, 100, r)) << url;
    EXPECT_EQ(r.body, "") << url;
  }
}

// A service that takes the connection and never answers: the total time-out ends
// the call (this test takes that long, 15 s).
TEST(HttpFailures, SilentServiceTimesOut) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), n), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  HttpReply r;
  EXPECT_FALSE(HttpGet("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", 100, r));
  close(fd);
}

}  // namespace
