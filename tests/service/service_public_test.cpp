// The service run in public: new logins and scores counted per address and per prefix,
// a login released after its expiry, a data file that cannot be written refused at
// start, and IPv4 and IPv6 clients on one "::" listener.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/service/service_process.h"

namespace {

using kvtest::RawGet;
using kvtest::ScoreTarget;
using kvtest::WaitTarget;

struct Step {
  const char* what;
  const char* source;
  std::string target;
  int status;
};

// Each test calls Start itself because the options differ. service stands after dir, so it is
// destroyed first and its process is gone before the database folder is removed.
class PublicService : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& args) { ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db", args)); }
  void Run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      const auto r = RawGet(service.port(), s.target, s.source);
      EXPECT_EQ(r.status, s.status) << s.what << ": " << r.body;
    }
  }
  kvtest::TempDir dir;
  kvtest::ServiceProcess service;
};

TEST_F(PublicService, NewLoginsAreCountedPerAddressAndPerPrefix) {
  // Address .1 fills its two with a1 and a2, so a3 gets 429, while the repeated a1 counts for
  // nothing. b1 from .2 is the prefix's third, which leaves none for c1 although .3 has bound no
  // login. A refused login must leave no binding: a3 is free for the other prefix, and c1 stays
  // unknown with 404.
  Start({"--new-logins-per-address-hour", "2", "--new-logins-per-prefix-hour", "3"});
  Run({
      {"first new login from .1", "127.0.0.1", WaitTarget("a1", "i-a1", "A", "B"), 200},
      {"second new login from .1", "127.0.0.1", WaitTarget("a2", "i-a2", "A", "B"), 200},
      {"third from .1: the address's hour is full", "127.0.0.1", WaitTarget("a3", "i-a3", "A", "B"), 429},
      {"a refresh is no new login", "127.0.0.1", WaitTarget("a1", "i-a1", "A", "B"), 200},
      {"another address of the prefix", "127.0.0.2", WaitTarget("b1", "i-b1", "A", "B"), 200},
      {"a third address of the prefix: the prefix's hour is full", "127.0.0.3", WaitTarget("c1", "i-c1", "A", "B"),
       429},
      {"another prefix", "127.0.1.1", WaitTarget("a3", "i-a3", "A", "B"), 200},
      {"the refused login was never bound", "127.0.1.1", "/kickvox/show2.php?login=a3", 200},
      {"c1 was never bound either", "127.0.0.3", "/kickvox/show2.php?login=c1", 404},
  });
  EXPECT_NE(service.Log().find("refused: too many new logins from this address"), std::string::npos);
}

TEST_F(PublicService, ScoresAreCountedPerPrefixAsWell) {
  Start({"--prefix-scores-per-minute", "2"});
  const std::vector<std::pair<const char*, const char*>> players = {
      {"p1", "127.0.0.1"}, {"p2", "127.0.0.2"}, {"p3", "127.0.0.3"}, {"p4", "127.0.1.1"}};
  for (const auto& [login, address] : players)
    ASSERT_EQ(RawGet(service.port(), WaitTarget(login, std::string("i-") + login, "A", "B"), address).status, 200);
  Run({
      {"first score of the prefix", "127.0.0.1", ScoreTarget("top1.php", "p1", "2"), 200},
      {"second, from another address", "127.0.0.2", ScoreTarget("top1.php", "p2", "2"), 200},
      {"third address of the prefix: refused", "127.0.0.3", ScoreTarget("top1.php", "p3", "2"), 400},
      {"another prefix", "127.0.1.1", ScoreTarget("top1.php", "p4", "2"), 200},
  });
  EXPECT_NE(service.Log().find("too many scores from this prefix"), std::string::npos);
}

// A reinstalled player (a new installation identifier) gets his login back once the
// old binding has gone unused for the expiry time; not a moment before.
TEST_F(PublicService, ALoginUnusedForItsExpiryGoesToTheNextInstallation) {
  Start({"--login-expiry-days", "2"});
  Run({
      {"the first installation binds ann", "127.0.0.1", WaitTarget("ann", "old-install", "Ann", "Lee"), 200},
      {"a new installation is refused", "127.0.0.1", WaitTarget("ann", "new-install", "Ann", "Lee"), 403},
  });
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() + "/kickvox.db").c_str(), &db), SQLITE_OK);
  // The service has the same database open, so a statement here may meet its lock; it then waits
  // up to five seconds instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);
  // Moves ann's last wait into the past instead of waiting for days. The extra 60 seconds put it
  // clearly past the day: age(2) gives 2 * 86400 + 60 = 172860 seconds, just beyond the two-day
  // expiry, and age(1) gives 86460, well within it.
  const auto age = [&](int days) {
    const std::string sql = "UPDATE logins SET waited = strftime('%s','now') - " + std::to_string(days * 86400 + 60) +
                            " WHERE login = 'ann'";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  };
  age(1);
  Run({{"unused one day of two: still bound", "127.0.0.1", WaitTarget("ann", "new-install", "Ann", "Lee"), 403}});
  age(2);
  // The binding moves rather than being shared: once new-install holds ann, old-install is refused
  // in its turn.
  Run({
      {"unused beyond two days: the new installation takes it", "127.0.0.1",
       WaitTarget("ann", "new-install", "Ann", "Lee"), 200},
      {"and the old one is refused now", "127.0.0.1", WaitTarget("ann", "old-install", "Ann", "Lee"), 403},
  });
  sqlite3_close(db);
}

// The exit status and what the service said, started on a data file it cannot write.
std::pair<int, std::string> StartReadOnly(const std::string& folder) {
  // Beside the folder, not in it, since the folder is made read-only.
  const std::string out = folder + "-start.log";
  std::string command;
  // As root, the folder is mounted on itself first and then remounted, since it is the remount
  // that makes it read-only.
  if (::geteuid() == 0) {
    // Root writes through file modes: a read-only mount of the folder, in a mount space of its own.
    command = "unshare --mount sh -c 'mount --bind " + folder + " " + folder + " && mount -o remount,bind,ro " +
              folder + " " + folder + " && exec " + KV_SERVICE_BIN + " --relay-ports off --listen 127.0.0.1:0 --db " +
              folder + "/kickvox.db' >" + out + " 2>&1";
  } else {
    command = "chmod a-w " + folder + " " + folder + "/kickvox.db* && " + KV_SERVICE_BIN +
              " --relay-ports off --listen 127.0.0.1:0 --db " + folder + "/kickvox.db >" + out +
              " 2>&1; s=$?; chmod u+w " + folder + " " + folder + "/kickvox.db*; exit $s";
  }
  // If the service starts after all, timeout ends it after ten seconds with status 124, so the
  // test fails instead of hanging.
  const int status = std::system(("timeout 10 sh -c \"" + command + "\"").c_str());
  std::string said;
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) said += buffer;
    std::fclose(f);
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

TEST_F(PublicService, ADataFileThatCannotBeWrittenStopsTheStart) {
  // A first run creates a valid database with a login in it and ends cleanly, so that the second
  // start has only the missing write access to fail on.
  Start({});
  ASSERT_EQ(RawGet(service.port(), WaitTarget("ann", "i-ann", "Ann", "Lee")).status, 200);
  ASSERT_EQ(service.Stop(), 0);
  const auto [status, said] = StartReadOnly(dir.path());
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("kickvox-service: cannot use " + dir.path() + "/kickvox.db: "), std::string::npos) << said;
  EXPECT_EQ(said.find("listening"), std::string::npos) << "it never listened";
}

// A GET over IPv6 loopback; the status, or 0 without IPv6 here.
int GetOverIpv6(int port, const std::string& target) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 to{};
  to.sin6_family = AF_INET6;
  to.sin6_port = htons(static_cast<uint16_t>(port));
  to.sin6_addr = in6addr_loopback;
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  (void)!::write(fd, request.data(), request.size());
  char buffer[64] = {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  // The status follows the nine characters of "HTTP/1.1 "; with 12 bytes or fewer it is taken as
  // no reply.
  return n > 12 ? std::atoi(buffer + 9) : 0;
}

TEST_F(PublicService, AnIpv6ListenerTakesIpv4ClientsToo) {
  service.listen = "[::]:0";
  Start({});
  EXPECT_EQ(RawGet(service.port(), WaitTarget("ann", "i-ann", "Ann", "Lee")).status, 200) << "an IPv4 client";
  const int v6 = GetOverIpv6(service.port(), "/kickvox/show2.php?login=ann");
  if (v6 == 0) GTEST_SKIP() << "no IPv6 loopback here";
  // 403 is the success here: the service was reached and took the IPv6 address as different from
  // ann's.
  EXPECT_EQ(v6, 403) << "an IPv6 client reaches it (ann waited from her IPv4 address)";
  EXPECT_NE(service.Log().find(" 127.0.0.1 GET /kickvox/wait2.php 200"), std::string::npos)
      << "IPv4 clients are logged in dotted form";
}

}  // namespace
