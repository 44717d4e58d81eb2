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

// Posters that go on posting while the service is killed and started again: each post
// carries its own first name, so each "0" names one row; a post cut off by a kill is not
// retried (it may or may not be on disk).
class Posters {
 public:
  explicit Posters(int port) : port_(port) {}
  ~Posters() { Stop(); }
  void Start(int count) {
    threads_.reserve(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) threads_.emplace_back([this, p] { Post(p); });
  }
  void Stop() {
    stop_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  void MoveTo(int port) { port_ = port; }
  [[nodiscard]] std::vector<std::string> Acknowledged() {
    std::lock_guard lock(mutex_);
    return acknowledged_;
  }
  std::atomic<int> cutOff{0}, refused{0};

 private:
  void Post(int p) {
    // Each poster's login waits first, from its own installation: a score needs that.
    const std::string login = "k" + std::to_string(p);
    if (kvtest::RawGet(port_, kvtest::WaitTarget(login, "inst-" + login, "K", "K")).body != "0") ++refused;
    for (int i = 0; !stop_; ++i) {
      const std::string name = "p" + std::to_string(p) + "n" + std::to_string(i);
      const auto r = kvtest::RawGet(port_, kvtest::ScoreTarget("top1.php", login, "2", name));
      if (r.ok && r.status == 200 && r.body == "0") {
        std::lock_guard lock(mutex_);
        acknowledged_.push_back(name);
      } else if (r.ok && r.status != 200) {
        ++refused;
      } else {
        ++cutOff;  // killed, or not yet back: on to the next post
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }
  std::atomic<int> port_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> acknowledged_;
  std::vector<std::thread> threads_;
};

// How many of names are not in stored.
std::size_t Missing(const std::vector<std::string>& names, const std::set<std::string>& stored) {
  std::size_t missing = 0;
  for (const auto& name : names) missing += stored.count(name) == 0;
  return missing;
}

// Waits (a minute at most: liveness, not a measure) until count scores are acknowledged.
bool AcknowledgedReach(Posters& posters, std::size_t count) {
  for (int wait = 0; wait < 60000 && posters.Acknowledged().size() < count; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return posters.Acknowledged().size() >= count;
}

// Once acknowledged more scores, kills the service and starts it again on its file, and
// sends the posters there; what went wrong, or "".
std::string KillUnderLoad(kvtest::ServiceProcess& service, Posters& posters, std::size_t acknowledged,
                          const std::vector<std::string>& args) {
  if (!AcknowledgedReach(posters, posters.Acknowledged().size() + acknowledged)) return "the posters made no progress";
  service.Kill();
  if (!service.Start(service.db(), args)) return "the service did not start again";
  posters.MoveTo(service.port());
  return {};
}

// Many posters at once, the service killed five times while they post and started again on
// the same file each time: every score answered "0" is a row on disk. A round ends after a
// count of acknowledgments, not after a time.
TEST(ServiceDurability, NoAcknowledgedScoreIsLostOverFiveKillsUnderLoad) {
  constexpr int kPosters = 48;
  constexpr int kKills = 5;
  constexpr std::size_t kAcknowledgedPerRound = 400;
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(db, kvtest::kNoLimits)) << service.Log();

  Posters posters(service.port());
  posters.Start(kPosters);
  std::string failure;
  for (int round = 0; round < kKills && failure.empty(); ++round)
    failure = KillUnderLoad(service, posters, kAcknowledgedPerRound, kvtest::kNoLimits);
  posters.Stop();
  ASSERT_EQ(failure, "") << service.Log();
  ASSERT_EQ(service.Stop(), 0);

  const std::vector<std::string> acknowledged = posters.Acknowledged();
  const std::set<std::string> stored = StoredLogins(db, "scores", "first_name");
  EXPECT_EQ(Missing(acknowledged, stored), 0u) << "lost of " << acknowledged.size() << " acknowledged scores ("
                                               << stored.size() << " rows, " << posters.cutOff << " posts cut off)";
  EXPECT_EQ(posters.refused.load(), 0) << "no wait or post of these may be refused";
}

// SIGTERM while many post: every post already handed to the writer is stored and answered
// before the service ends, and it ends cleanly (no connection left waiting for an answer).
TEST(ServiceDurability, AStopUnderLoadAnswersWhatItTookAndEndsCleanly) {
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(db, kvtest::kNoLimits)) << service.Log();
  Posters posters(service.port());
  posters.Start(48);
  ASSERT_TRUE(AcknowledgedReach(posters, 400)) << service.Log();
  EXPECT_EQ(service.Stop(), 0) << service.Log();
  posters.Stop();
  const std::vector<std::string> acknowledged = posters.Acknowledged();
  EXPECT_EQ(Missing(acknowledged, StoredLogins(db, "scores", "first_name")), 0u)
      << "lost of " << acknowledged.size() << " acknowledged scores";
}

}  // namespace
