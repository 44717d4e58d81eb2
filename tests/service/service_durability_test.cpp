// An acknowledged score survives the service being killed (SIGKILL) in the middle
// of a burst of submissions, and over five kills under the load of many posters at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/service_process.h"

namespace {

// The logins of one table of the file (scores, logins), or another column of it.
std::set<std::string> StoredLogins(const std::string& db, const std::string& table = "scores",
                                   const std::string& column = "login") {
  std::set<std::string> logins;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, ("SELECT " + column + " FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) logins.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return logins;
}

TEST(ServiceDurability, AcknowledgedScoresAndLoginsSurviveAKillDuringABurst) {
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  kvtest::ServiceProcess service;
  // The burst comes from one address: no limit of scores or new logins here.
  ASSERT_TRUE(service.Start(db, {"--address-scores-per-minute", "0", "--prefix-scores-per-minute", "0",
                                 "--new-logins-per-address-hour", "0", "--new-logins-per-prefix-hour", "0"}));
  const int port = service.port();

  // Eight writers, each login used once, so every acknowledged "0" names one row.
  std::mutex mutex;
  std::vector<std::string> acknowledged, registered;
  std::atomic<int> failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; !stop && failed == 0; ++i) {
        const std::string login = "w" + std::to_string(w) + "n" + std::to_string(i);
        if (login.size() > 6) break;
        // A score counts for a login that has waited from the same address.
        const auto waited = kvtest::RawGet(port, kvtest::WaitTarget(login, "inst-" + login, "W", "W"));
        if (!waited.ok) {
          ++failed;
          break;
        }
        if (waited.body == "0") {
          std::lock_guard lock(mutex);
          registered.push_back(login);
        }
        const auto r = kvtest::RawGet(port, kvtest::ScoreTarget("top1.php", login, "2"));
        if (r.ok && r.status == 200 && r.body == "0") {
          std::lock_guard lock(mutex);
          acknowledged.push_back(login);
        } else if (!r.ok) {
          ++failed;
        }
      }
    });
  }
  // Kill once the burst is well under way, while requests are in flight.
  for (int i = 0; i < 400; ++i) {
    {
      std::lock_guard lock(mutex);
      if (acknowledged.size() >= 150) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  service.Kill();
  for (auto& t : writers) t.join();
  stop = true;
  ASSERT_GE(acknowledged.size(), 150u);
  EXPECT_GT(failed.load(), 0) << "the kill should have cut requests off";

  // The restarted service opens the file and still has every acknowledged score.
  ASSERT_TRUE(service.Start(db)) << service.Log();
  const auto top2 = kvtest::RawGet(service.port(), kvtest::ScoreTarget("top2.php", acknowledged.front(), "2"));
  EXPECT_TRUE(top2.body.size() > 0 && top2.body[0] >= '1' && top2.body[0] <= '9') << top2.body;
  ASSERT_EQ(service.Stop(), 0);
  const std::set<std::string> stored = StoredLogins(db);
  std::size_t missing = 0;
  for (const auto& login : acknowledged) missing += stored.count(login) == 0;
  EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged scores";
  // A new login is answered only once its binding is on disk.
  const std::set<std::string> bound = StoredLogins(db, "logins");
  missing = 0;
  for (const auto& login : registered) missing += bound.count(login) == 0;
  EXPECT_EQ(missing, 0u) << "of " << registered.size() << " acknowledged new logins";
}

// Many posters at once, the service killed five times while they post and started again on
// the same file each time: every score answered "0" is a row on disk. Each post carries its
// own first name, so each acknowledgment names one row. A round ends after a count of
// acknowledgments, not after a time.
TEST(ServiceDurability, NoAcknowledgedScoreIsLostOverFiveKillsUnderLoad) {
  constexpr int kPosters = 48;
  constexpr int kKills = 5;
  constexpr std::size_t kAcknowledgedPerRound = 400;
  const std::vector<std::string> unlimited = {"--login-scores-per-minute",    "0", "--address-scores-per-minute",   "0",
                                              "--prefix-scores-per-minute",   "0", "--new-logins-per-address-hour", "0",
                                              "--new-logins-per-prefix-hour", "0"};
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(db, unlimited)) << service.Log();
  for (int p = 0; p < kPosters; ++p) {
    const std::string login = "k" + std::to_string(p);
    ASSERT_EQ(kvtest::RawGet(service.port(), kvtest::WaitTarget(login, "inst-" + login, "K", "K")).body, "0");
  }

  std::atomic<int> port{service.port()};
  std::atomic<bool> stop{false};
  std::atomic<int> cutOff{0}, refused{0};
  std::mutex mutex;
  std::vector<std::string> acknowledged;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      const std::string login = "k" + std::to_string(p);
      for (int i = 0; !stop; ++i) {
        const std::string name = "p" + std::to_string(p) + "n" + std::to_string(i);
        const auto r = kvtest::RawGet(port, kvtest::ScoreTarget("top1.php", login, "2", name));
        if (r.ok && r.status == 200 && r.body == "0") {
          std::lock_guard lock(mutex);
          acknowledged.push_back(name);
        } else if (r.ok && r.status != 200) {
          ++refused;
        } else {
          ++cutOff;  // the service was killed (or not yet back): try the next one
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      }
    });
  }
  const auto acknowledgedCount = [&] {
    std::lock_guard lock(mutex);
    return acknowledged.size();
  };
  for (int kill = 0; kill < kKills; ++kill) {
    const std::size_t target = acknowledgedCount() + kAcknowledgedPerRound;
    // Liveness only: a service that stops taking scores fails here instead of hanging.
    for (int wait = 0; wait < 60000 && acknowledgedCount() < target; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(acknowledgedCount(), target) << "round " << kill << ": the posters made no progress\n" << service.Log();
    service.Kill();
    ASSERT_TRUE(service.Start(db, unlimited)) << "restart " << kill << "\n" << service.Log();
    port = service.port();
  }
  stop = true;
  for (auto& t : posters) t.join();
  ASSERT_EQ(service.Stop(), 0);

  const std::set<std::string> stored = StoredLogins(db, "scores", "first_name");
  std::size_t lost = 0;
  for (const auto& name : acknowledged) lost += stored.count(name) == 0;
  EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged scores (" << stored.size() << " rows, "
                      << cutOff << " posts cut off)";
  EXPECT_EQ(refused.load(), 0) << "no post of these may be refused";
  EXPECT_GE(stored.size(), acknowledged.size());
}

}  // namespace
