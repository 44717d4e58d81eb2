// Scores grouped into one commit: a submission that fails is undone alone, its neighbours
// are stored; a group that cannot commit acknowledges none; the writer answers each
// submission exactly once, with what is on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

TEST_F(ScoreGroup, TheWriterAnswersEverySubmissionOnceWithWhatIsOnDisk) {
  store.Close();
  Query(db,
        "CREATE TRIGGER refuse AFTER INSERT ON scores WHEN NEW.login = 'bad'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  service::ScoreWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Start(db, error)) << error;
  // Eight posters at once, one in four of their submissions refused by the file.
  std::mutex mutex;
  std::map<std::string, int> answers;  // first name -> times answered (stored: +1, failed: +1000)
  std::map<std::string, bool> refused;
  std::vector<std::thread> posters;
  for (int t = 0; t < 8; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string name = "t" + std::to_string(t) + "n" + std::to_string(i);
        {
          std::lock_guard lock(mutex);
          refused[name] = i % 4 == 0;
        }
        writer.Submit(Entry(i % 4 == 0 ? "bad" : "ann", name), [&, name](bool stored) {
          std::lock_guard lock(mutex);
          answers[name] += stored ? 1 : 1000;
        });
      }
    });
  }
  for (auto& p : posters) p.join();
  writer.Stop();
  // After its stop the writer still answers, at once, and stores nothing.
  bool late = true;
  writer.Submit(Entry("ann", "late"), [&](bool stored) { late = stored; });
  EXPECT_FALSE(late);

  ASSERT_EQ(answers.size(), 1600u);
  const std::vector<std::string> rows = Query(db, "SELECT first_name FROM scores");
  std::map<std::string, int> onDisk;
  for (const auto& r : rows) ++onDisk[r];
  for (const auto& [name, answered] : answers) {
    EXPECT_EQ(answered, refused[name] ? 1000 : 1) << name;
    EXPECT_EQ(onDisk[name], refused[name] ? 0 : 1) << name;
  }
  EXPECT_EQ(rows.size(), 1200u);
}

}  // namespace
