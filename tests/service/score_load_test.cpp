// Scores posted by many clients at once, grouped into shared commits: a malformed post fails
// alone, a client that leaves before its answer costs nobody else, and a file that cannot
// take more answers errors, never a "0" for a score that is not on disk.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/service_process.h"

namespace {

using kvtest::RawGet;
using kvtest::ScoreTarget;

const std::vector<std::string> kUnlimited = {"--login-scores-per-minute",    "0", "--address-scores-per-minute",   "0",
                                             "--prefix-scores-per-minute",   "0", "--new-logins-per-address-hour", "0",
                                             "--new-logins-per-prefix-hour", "0"};

// The first names of the stored scores: each post of these tests carries its own.
std::set<std::string> StoredNames(const std::string& db) {
  std::set<std::string> names;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT first_name FROM scores", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        names.emplace(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return names;
}

// What each post got: first name -> status ("0" with 200 is kept as 0), -1 when cut off.
class Answers {
 public:
  void Record(const std::string& name, const kvtest::RawReply& r) {
    std::lock_guard lock(mutex_);
    byName_[name] = !r.ok ? -1 : (r.status == 200 && r.body == "0" ? 0 : r.status);
  }
  [[nodiscard]] std::map<std::string, int> All() const {
    std::lock_guard lock(mutex_);
    return byName_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int> byName_;
};

class ScoreLoad : public ::testing::Test {
 protected:
  void StartAndRegister(int logins) {
    ASSERT_TRUE(service.Start(db, kUnlimited)) << service.Log();
    for (int i = 0; i < logins; ++i) {
      const std::string login = "s" + std::to_string(i);
      ASSERT_EQ(RawGet(service.port(), kvtest::WaitTarget(login, "inst-" + login, "S", "S")).body, "0");
    }
  }
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  kvtest::ServiceProcess service;
};

// The same post spoilt in one way; each is refused before it reaches a commit.
std::string Spoilt(int kind, const std::string& login, const std::string& name) {
  std::string good = ScoreTarget("top1.php", login, "2", name);
  switch (kind) {
    case 0: return ScoreTarget("top1.php", login, "7", name);           // points no match gives
    case 1: return ScoreTarget("top1.php", "nowait", "2", name);        // a login that never waited
    case 2: return ScoreTarget("top1.php", login, "2", name + "\x01");  // a control byte in a name
    case 3: return good.replace(good.find("&level=1"), 8, "&level=100");
    default: return good.erase(good.find("&d_level=3"), 10);  // a value missing
  }
}

TEST_F(ScoreLoad, AMalformedPostAmongGoodOnesFailsAloneAndTheGoodOnesAreStored) {
  StartAndRegister(16);
  Answers good, bad;
  std::vector<std::thread> posters;
  for (int p = 0; p < 16; ++p) {
    posters.emplace_back([&, p] {
      const std::string login = "s" + std::to_string(p);
      for (int i = 0; i < 60; ++i) {
        const std::string name = "g" + std::to_string(p) + "n" + std::to_string(i);
        if (i % 3 == 0) {
          bad.Record(name, RawGet(service.port(), Spoilt(i / 3 % 5, login, name)));
        } else {
          good.Record(name, RawGet(service.port(), ScoreTarget("top1.php", login, "2", name)));
        }
      }
    });
  }
  for (auto& t : posters) t.join();
  ASSERT_EQ(service.Stop(), 0);
  const std::set<std::string> stored = StoredNames(db);
  for (const auto& [name, status] : good.All()) {
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(stored.count(name), 1u) << name;
  }
  for (const auto& [name, status] : bad.All()) {
    EXPECT_EQ(status, 400) << name;
    EXPECT_EQ(stored.count(name) + stored.count(name + "\x01"), 0u) << name;
  }
  EXPECT_EQ(stored.size(), good.All().size());
}

// Sends a post and leaves at once: with a plain close, or with a reset (linger 0).
void PostAndLeave(int port, const std::string& target, bool reset) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (reset) {
      const linger now{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
  }
  if (fd >= 0) ::close(fd);
}

TEST_F(ScoreLoad, AClientThatLeavesBeforeItsAnswerCostsNobodyElse) {
  StartAndRegister(16);
  Answers stayed;
  std::vector<std::thread> clients;
  for (int p = 0; p < 16; ++p) {
    clients.emplace_back([&, p] {
      const std::string login = "s" + std::to_string(p);
      for (int i = 0; i < 40; ++i) {
        const std::string name = "c" + std::to_string(p) + "n" + std::to_string(i);
        if (p % 2 == 0) {
          PostAndLeave(service.port(), ScoreTarget("top1.php", login, "2", name), i % 2 == 0);
        } else {
          stayed.Record(name, RawGet(service.port(), ScoreTarget("top1.php", login, "2", name)));
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  // Still answering, and a clean stop: no connection was left waiting for its answer.
  EXPECT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=s1").body.substr(0, 1), "0");
  ASSERT_EQ(service.Stop(), 0) << service.Log();
  const std::set<std::string> stored = StoredNames(db);
  for (const auto& [name, status] : stayed.All()) {
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(stored.count(name), 1u) << name;
  }
}

TEST_F(ScoreLoad, AFullFileAnswersErrorsAndNeverAFalseAcknowledgment) {
  // Room for the file and a few dozen commits of its log, then every write fails.
  service.fileSizeLimit = 256 * 1024;
  StartAndRegister(8);
  Answers answers;
  std::atomic<int> failures{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < 8; ++p) {
    posters.emplace_back([&, p] {
      const std::string login = "s" + std::to_string(p);
      // Long names fill the log quickly; each poster goes on until it has had errors.
      for (int i = 0, mine = 0; i < 3000 && mine < 5; ++i) {
        const std::string name = "f" + std::to_string(p) + "n" + std::to_string(i) + std::string(80, 'x');
        const auto r = RawGet(service.port(), ScoreTarget("top1.php", login, "2", name));
        answers.Record(name, r);
        if (r.ok && r.status == 500) ++mine, ++failures;
      }
    });
  }
  for (auto& t : posters) t.join();
  ASSERT_GT(failures.load(), 0) << "the file never filled";
  // Reads go on while writes fail.
  EXPECT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=s1").body.substr(0, 1), "0");
  service.Kill();

  const std::set<std::string> stored = StoredNames(db);
  std::size_t acknowledged = 0;
  for (const auto& [name, status] : answers.All()) {
    EXPECT_TRUE(status == 0 || status == 500) << name << " answered " << status;
    if (status == 0) {
      ++acknowledged;
      EXPECT_EQ(stored.count(name), 1u) << name << " was acknowledged but is not on disk";
    }
  }
  EXPECT_GT(acknowledged, 0u);
  // With room again the same file takes scores as before.
  service.fileSizeLimit = 0;
  ASSERT_TRUE(service.Start(db, kUnlimited)) << service.Log();
  EXPECT_EQ(RawGet(service.port(), ScoreTarget("top1.php", "s0", "2", "after")).body, "0");
  ASSERT_EQ(service.Stop(), 0);
}

}  // namespace
