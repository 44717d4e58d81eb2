// The score key is in every player's settings.ini, so it proves nothing: a score counts
// only for a login that waited from the same address within a day, and only a few a
// minute per login and per address. A refused post reads like any bad score.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "tests/service/service_process.h"

namespace {

using kvtest::kManyLogins;
using kvtest::RawGet;
using kvtest::ScoreTarget;
using kvtest::WaitTarget;

constexpr const char* kFirst = "127.0.0.1";
constexpr const char* kSecond = "127.0.0.2";

class ScoreForgery : public ::testing::Test {
 protected:
  // Many logins from one address: the new-login limits are not what is tested here.
  void SetUp() override { ASSERT_TRUE(service.Start(db(), kManyLogins)); }
  void TearDown() override { EXPECT_EQ(service.Stop(), 0) << service.Log(); }
  std::string db() const { return dir.path() + "/kickvox.db"; }
  kvtest::RawReply Wait(const std::string& login, const char* from) {
    return RawGet(service.port(), WaitTarget(login, "inst-" + login, "W", "W"), from);
  }
  kvtest::RawReply Post(const std::string& login, const char* from) {
    return RawGet(service.port(), ScoreTarget("top1.php", login, "2"), from);
  }
  bool OnTable(const std::string& login) {
    const auto r = RawGet(service.port(), ScoreTarget("top2.php", login, "2"));
    return !r.body.empty() && r.body[0] >= '1' && r.body[0] <= '9';
  }

  kvtest::TempDir dir;
  kvtest::ServiceProcess service;
};

TEST_F(ScoreForgery, OnlyALoginThatWaitedFromTheSameAddressScores) {
  const kvtest::RawReply badScore = RawGet(service.port(), ScoreTarget("top1.php", "ann", "7"));
  ASSERT_EQ(badScore.status, 400);
  ASSERT_EQ(Wait("ann", kFirst).body, "0");
  ASSERT_EQ(Wait("bob", kSecond).body, "0");
  const struct {
    const char* what;
    const char* login;
    const char* from;
    bool counts;
  } cases[] = {
      {"a login that never waited", "eve", kFirst, false},
      {"bob's login from ann's address", "bob", kFirst, false},
      {"ann's login from bob's address", "ann", kSecond, false},
      {"ann from her own address", "ann", kFirst, true},
      {"bob from his own address", "bob", kSecond, true},
  };
  for (const auto& c : cases) {
    const kvtest::RawReply r = Post(c.login, c.from);
    if (c.counts) {
      EXPECT_EQ(r.body, "0") << c.what;
      continue;
    }
    EXPECT_EQ(r.status, badScore.status) << c.what;
    EXPECT_EQ(r.body, badScore.body) << c.what << ": the same failure as a bad score";
  }
  EXPECT_FALSE(OnTable("eve"));
  EXPECT_TRUE(OnTable("ann"));
  EXPECT_TRUE(OnTable("bob"));
  EXPECT_NE(service.Log().find("refused: login eve has not waited from this address"), std::string::npos);
}

TEST_F(ScoreForgery, AWaitOlderThanADayNoLongerCounts) {
  ASSERT_EQ(Wait("ann", kFirst).body, "0");
  ASSERT_EQ(service.Stop(), 0);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "UPDATE logins SET waited = waited - 86401", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(h);
  ASSERT_TRUE(service.Start(db(), kManyLogins));
  EXPECT_EQ(Post("ann", kFirst).status, 400) << "the wait is a day and a second old";
  ASSERT_EQ(Wait("ann", kFirst).body, "0");
  EXPECT_EQ(Post("ann", kFirst).body, "0") << "a fresh wait counts again";
}

TEST_F(ScoreForgery, AFewScoresAMinutePerLoginAndPerAddress) {
  ASSERT_EQ(Wait("ann", kFirst).body, "0");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post("ann", kFirst).body, "0") << "score " << i + 1;
  EXPECT_EQ(Post("ann", kFirst).status, 400) << "a fourth score for ann in the minute";
  // Other logins from the same address: ten scores in the minute in all.
  int counted = 3;
  for (int i = 0; i < 10; ++i) {
    const std::string login = "p" + std::to_string(i);
    ASSERT_EQ(Wait(login, kFirst).body, "0");
    if (Post(login, kFirst).body == "0") ++counted;
  }
  EXPECT_EQ(counted, 10);
  // Another address is not held up.
  ASSERT_EQ(Wait("bob", kSecond).body, "0");
  EXPECT_EQ(Post("bob", kSecond).body, "0");
  EXPECT_NE(service.Log().find("refused: too many scores for this login"), std::string::npos);
  EXPECT_NE(service.Log().find("refused: too many scores from this address"), std::string::npos);
}

}  // namespace
