// An acknowledged score survives the service being killed (SIGKILL) in the middle
// of a burst of submissions.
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

// The logins of one table of the file (scores, logins).
std::set<std::string> StoredLogins(const std::string& db, const std::string& table = "scores") {
  std::set<std::string> logins;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, ("SELECT login FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) logins.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return logins;
}

// Eight writers, each login used once, so every acknowledged "0" names one row.
struct Burst {
  int port = 0;
  std::mutex mutex;
  std::vector<std::string> acknowledged, registered;
  std::atomic<int> failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;

  void Start() {
    writers.reserve(8);
    for (int w = 0; w < 8; ++w) writers.emplace_back([this, w] { Write(w); });
  }

  void Write(int w) {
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
  }
};

TEST(ServiceDurability, AcknowledgedScoresAndLoginsSurviveAKillDuringABurst) {
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  kvtest::ServiceProcess service;
  // The burst comes from one address: no limit of scores or new logins here.
  ASSERT_TRUE(service.Start(db, {"--address-scores-per-minute", "0", "--prefix-scores-per-minute", "0",
                                 "--new-logins-per-address-hour", "0", "--new-logins-per-prefix-hour", "0"}));
  Burst burst;
  burst.port = service.port();
  burst.Start();
  // Kill once the burst is well under way, while requests are in flight.
  for (int i = 0; i < 400; ++i) {
    {
      std::lock_guard lock(burst.mutex);
      if (burst.acknowledged.size() >= 150) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  service.Kill();
  for (auto& t : burst.writers) t.join();
  burst.stop = true;
  const std::vector<std::string>& acknowledged = burst.acknowledged;
  const std::vector<std::string>& registered = burst.registered;
  ASSERT_GE(acknowledged.size(), 150u);
  EXPECT_GT(burst.failed.load(), 0) << "the kill should have cut requests off";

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

}  // namespace
