// Scores grouped into one commit: a submission that fails is undone alone, its neighbours
// are stored; a group that cannot commit acknowledges none; the writer answers each
// submission exactly once, with what is on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "service/score_writer.h"
#include "service/store.h"
#include "tests/service/service_process.h"

namespace {

service::ScoreEntry Entry(const std::string& login, const std::string& first, int points = 2) {
  service::ScoreEntry e;
  e.login = login;
  e.firstName = first;
  e.lastName = "Lee";
  e.email = login + "@example.org";
  e.country = login;
  e.address = "127.0.0.1";
  e.level = 1;
  e.difficulty = 3;
  e.points = points;
  e.at = 1700000000;
  return e;
}

// Runs sql on its own connection to the file; gives the first column of each row.
std::vector<std::string> Query(const std::string& db, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* h = nullptr;
  if (sqlite3_open(db.c_str(), &h) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return rows;
}

class ScoreGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(store.Open(db, error)) << error;
  }
  kvtest::TempDir dir;
  const std::string db = dir.path() + "/kickvox.db";
  service::Store store;
};

TEST_F(ScoreGroup, ASubmissionThatFailsIsUndoneAloneAndItsNeighboursAreStored) {
  // The fixture of a row the file refuses: a trigger that aborts one login's insert, after
  // the neighbour before it has written both its score and its total.
  Query(db,
        "CREATE TRIGGER refuse AFTER INSERT ON scores WHEN NEW.login = 'bad'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::vector<service::ScoreEntry> group = {Entry("ann", "a1"), Entry("bad", "b1"), Entry("ann", "a2"),
                                                  Entry("bob", "c1", 1)};
  const std::vector<bool> stored = store.AddScores(group);
  EXPECT_EQ(stored, (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(Query(db, "SELECT first_name FROM scores ORDER BY id"), (std::vector<std::string>{"a1", "a2", "c1"}));
  EXPECT_EQ(Query(db, "SELECT login || ':' || points || ':' || matches FROM totals ORDER BY login"),
            (std::vector<std::string>{"ann:4:2", "bob:1:1"}));
}

TEST_F(ScoreGroup, AGroupWhoseTransactionIsLostAcknowledgesNone) {
  // As a full disk or an I/O error does, a failure that rolls the whole transaction back:
  // the neighbour already written before it is gone too and may not be answered as stored.
  Query(db,
        "CREATE TRIGGER lose AFTER INSERT ON scores WHEN NEW.login = 'bad'"
        " BEGIN SELECT RAISE(ROLLBACK, 'lost'); END");
  const std::vector<service::ScoreEntry> group = {Entry("ann", "a1"), Entry("bad", "b1"), Entry("ann", "a2")};
  EXPECT_EQ(store.AddScores(group), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(Query(db, "SELECT first_name FROM scores").empty());
  // The file takes the next group as ever.
  EXPECT_EQ(store.AddScores(std::vector{Entry("ann", "a3")}), (std::vector<bool>{true}));
}

// What the writer answered: first name -> times answered (stored: +1, failed: +1000).
class Answered {
 public:
  service::ScoreWriter::Done For(const std::string& name) {
    return [this, name](bool stored) {
      std::lock_guard lock(mutex_);
      times_[name] += stored ? 1 : 1000;
    };
  }
  // Whether name was answered once, as it is on disk, and is there when it should be.
  [[nodiscard]] bool OnceAsStored(const std::string& name, const std::set<std::string>& onDisk, bool shouldBe) {
    std::lock_guard lock(mutex_);
    const bool stored = onDisk.count(name) == 1;
    return stored == shouldBe && times_[name] == (stored ? 1 : 1000);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> times_;
};

TEST_F(ScoreGroup, TheWriterAnswersEverySubmissionOnceWithWhatIsOnDisk) {
  store.Close();
  Query(db,
        "CREATE TRIGGER refuse AFTER INSERT ON scores WHEN NEW.login = 'bad'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  service::ScoreWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Start(db, error)) << error;
  // Eight posters at once, one in four of their submissions refused by the file.
  const auto name = [](int t, int i) { return "t" + std::to_string(t) + "n" + std::to_string(i); };
  const auto refused = [](int i) { return i % 4 == 0; };
  Answered answered;
  kvtest::AllAtOnce(8, [&](int t) {
    for (int i = 0; i < 200; ++i)
      writer.Submit(Entry(refused(i) ? "bad" : "ann", name(t, i)), answered.For(name(t, i)));
  });
  writer.Stop();

  const std::vector<std::string> rows = Query(db, "SELECT first_name FROM scores");
  const std::set<std::string> onDisk(rows.begin(), rows.end());
  EXPECT_EQ(rows.size(), 1200u);
  EXPECT_EQ(onDisk.size(), rows.size());
  int wrong = 0;
  for (int t = 0; t < 8; ++t)
    for (int i = 0; i < 200; ++i) wrong += !answered.OnceAsStored(name(t, i), onDisk, !refused(i));
  EXPECT_EQ(wrong, 0) << "submissions answered other than once, or other than as they are on disk";
}

TEST_F(ScoreGroup, AWriterThatHasStoppedAnswersAtOnceAndStoresNothing) {
  store.Close();
  service::ScoreWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Start(db, error)) << error;
  writer.Stop();
  int answers = 0;
  bool stored = true;
  writer.Submit(Entry("ann", "late"), [&](bool s) { ++answers, stored = s; });
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(stored);
  EXPECT_TRUE(Query(db, "SELECT first_name FROM scores").empty());
}

}  // namespace
