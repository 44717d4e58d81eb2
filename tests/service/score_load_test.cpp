// Scores posted by many clients at once, grouped into shared commits: a malformed post fails
// alone, a client that leaves before its answer costs nobody else, and a file that cannot
// take more answers errors, never a "0" for a score that is not on disk.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/service/service_process.h"

namespace {

using kvtest::AllAtOnce;
using kvtest::RawGet;
using kvtest::ScoreTarget;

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

// How many of names are rows on disk.
std::size_t CountStored(const std::vector<std::string>& names, const std::set<std::string>& stored) {
  std::size_t n = 0;
  for (const auto& name : names) n += stored.count(name);
  return n;
}

// What each post got: first name -> status ("0" with 200 is kept as 0), -1 when cut off.
class Answers {
 public:
  void Record(const std::string& name, const kvtest::RawReply& r) {
    std::lock_guard lock(mutex_);
    byName_[name] = !r.ok ? -1 : (r.status == 200 && r.body == "0" ? 0 : r.status);
  }
  // The first names of the posts that got status.
  [[nodiscard]] std::vector<std::string> With(int status) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, s] : byName_)
      if (s == status) names.push_back(name);
    return names;
  }
  [[nodiscard]] std::size_t size() const {
    std::lock_guard lock(mutex_);
    return byName_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, int> byName_;
};

class ScoreLoad : public ::testing::Test {
 protected:
  void StartAndRegister(int logins) {
    ASSERT_TRUE(service.Start(db, kvtest::kNoLimits)) << service.Log();
    for (int i = 0; i < logins; ++i) {
      const std::string login = "s" + std::to_string(i);
      ASSERT_EQ(RawGet(service.port(), kvtest::WaitTarget(login, "inst-" + login, "S", "S")).body, "0");
    }
  }
  // The answer of one score posted to the service started again on the same file.
  std::string PostOnceAfterRestart() {
    if (!service.Start(db, kvtest::kNoLimits)) return "no start: " + service.Log();
    std::string answer = RawGet(service.port(), ScoreTarget("top1.php", "s0", "2", "after")).body;
    if (service.Stop() != 0) answer += " (no clean stop)";
    return answer;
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

// Poster p's 60 posts: two good ones, then one spoilt in the next way, and so on.
void PostGoodAndSpoilt(int port, int p, Answers& good, Answers& bad) {
  const std::string login = "s" + std::to_string(p);
  for (int i = 0; i < 60; ++i) {
    const std::string name = "g" + std::to_string(p) + "n" + std::to_string(i);
    if (i % 3 == 0) {
      bad.Record(name, RawGet(port, Spoilt(i / 3 % 5, login, name)));
    } else {
      good.Record(name, RawGet(port, ScoreTarget("top1.php", login, "2", name)));
    }
  }
}

TEST_F(ScoreLoad, AMalformedPostAmongGoodOnesFailsAloneAndTheGoodOnesAreStored) {
  StartAndRegister(16);
  Answers good, bad;
  AllAtOnce(16, [&](int p) { PostGoodAndSpoilt(service.port(), p, good, bad); });
  ASSERT_EQ(service.Stop(), 0);
  const std::set<std::string> stored = StoredNames(db);
  EXPECT_EQ(good.With(0).size(), good.size());
  EXPECT_EQ(bad.With(400).size(), bad.size());
  EXPECT_EQ(CountStored(good.With(0), stored), good.size());
  EXPECT_EQ(stored.size(), good.size()) << "a refused post is on disk";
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

// Client p's 40 posts: even clients leave before each answer (every other time with a
// reset), odd ones wait for it.
void PostOrLeave(int port, int p, Answers& stayed) {
  const std::string login = "s" + std::to_string(p);
  for (int i = 0; i < 40; ++i) {
    const std::string name = "c" + std::to_string(p) + "n" + std::to_string(i);
    const std::string target = ScoreTarget("top1.php", login, "2", name);
    if (p % 2 == 0) {
      PostAndLeave(port, target, i % 2 == 0);
    } else {
      stayed.Record(name, RawGet(port, target));
    }
  }
}

TEST_F(ScoreLoad, AClientThatLeavesBeforeItsAnswerCostsNobodyElse) {
  StartAndRegister(16);
  Answers stayed;
  AllAtOnce(16, [&](int p) { PostOrLeave(service.port(), p, stayed); });
  // Still answering, and a clean stop: no connection was left waiting for its answer.
  EXPECT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=s1").body.substr(0, 1), "0");
  ASSERT_EQ(service.Stop(), 0) << service.Log();
  EXPECT_EQ(stayed.With(0).size(), stayed.size());
  EXPECT_EQ(CountStored(stayed.With(0), StoredNames(db)), stayed.size());
}

// Poster p posts long names until it has had five errors (or 3000 posts).
void PostUntilErrors(int port, int p, Answers& answers) {
  const std::string login = "s" + std::to_string(p);
  for (int i = 0, errors = 0; i < 3000 && errors < 5; ++i) {
    const std::string name = "f" + std::to_string(p) + "n" + std::to_string(i) + std::string(80, 'x');
    const auto r = RawGet(port, ScoreTarget("top1.php", login, "2", name));
    answers.Record(name, r);
    errors += r.ok && r.status == 500;
  }
}

TEST_F(ScoreLoad, AFullFileAnswersErrorsAndNeverAFalseAcknowledgment) {
  // Room for the file and a few dozen commits of its log, then every write fails.
  service.fileSizeLimit = 256L * 1024;
  StartAndRegister(8);
  Answers answers;
  AllAtOnce(8, [&](int p) { PostUntilErrors(service.port(), p, answers); });
  ASSERT_GT(answers.With(500).size(), 0u) << "the file never filled";
  // Reads go on while writes fail.
  EXPECT_EQ(RawGet(service.port(), "/kickvox/show2.php?login=s1").body.substr(0, 1), "0");
  service.Kill();

  const std::vector<std::string> acknowledged = answers.With(0);
  EXPECT_GT(acknowledged.size(), 0u);
  EXPECT_EQ(acknowledged.size() + answers.With(500).size(), answers.size()) << "an answer other than 0 or 500";
  EXPECT_EQ(CountStored(acknowledged, StoredNames(db)), acknowledged.size()) << "acknowledged but not on disk";
  // With room again the same file takes scores as before.
  service.fileSizeLimit = 0;
  EXPECT_EQ(PostOnceAfterRestart(), "0");
}

}  // namespace
