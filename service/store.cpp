/*
 * Keeps logins, scores, running totals and pairings in an SQLite file through the one connection
 * db_. Open has to succeed before the other methods are of use, and it closes the connection again
 * when any step fails. BindLogin records the address and time of a wait, which LoginAddress and
 * WaitedFrom read back. AddScores writes each score and its player's total in one transaction, and
 * Rank and BestPlayers read only the totals.
 */
#include "service/store.h"

#include <sqlite3.h>

namespace service {

namespace {

// Every statement may run again on an existing file, as each Open does. Names are blobs because
// they arrive as 8-bit text that need not be UTF-8. scores has a row per submission and totals one
// per login, and the index follows the order of the table. The CHECK keeps opened to a single row.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS logins(
  login TEXT PRIMARY KEY,
  installation TEXT NOT NULL,
  address TEXT NOT NULL,
  registered INTEGER NOT NULL,
  waited INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS scores(
  id INTEGER PRIMARY KEY,
  login TEXT NOT NULL,
  first_name BLOB NOT NULL,
  last_name BLOB NOT NULL,
  email BLOB NOT NULL,
  country BLOB NOT NULL,
  level INTEGER NOT NULL,
  difficulty INTEGER NOT NULL,
  points INTEGER NOT NULL,
  address TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS totals(
  login TEXT PRIMARY KEY,
  first_name BLOB NOT NULL,
  last_name BLOB NOT NULL,
  points INTEGER NOT NULL,
  matches INTEGER NOT NULL,
  reached INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS totals_rank ON totals(points DESC, reached);
CREATE TABLE IF NOT EXISTS opened(
  id INTEGER PRIMARY KEY CHECK (id = 1),
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS pairings(
  id INTEGER PRIMARY KEY,
  login TEXT NOT NULL,
  partner TEXT NOT NULL,
  at INTEGER NOT NULL);
)sql";

// A prepared statement that finalises itself.
class Statement {
 public:
  // A failed prepare leaves stmt_ null. Binding then does nothing and Step gives SQLITE_ERROR, so
  // callers need to look only at the result of Step.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  [[nodiscard]] bool ok() const { return stmt_ != nullptr; }
  // Ready to bind and step again.
  Statement& Reset() {
    if (stmt_) {
      // sqlite3_reset keeps the bound values, so they are cleared separately and none carries over
      // to the next row.
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
    return *this;
  }
  Statement& Text(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before Step. The length is
    // passed because a view need not end in a zero byte.
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Blob(int i, std::string_view v) {
    if (stmt_) sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Int(int i, int64_t v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // The column readers are for use after Step has returned SQLITE_ROW, and before the next Step or
  // Reset.
  [[nodiscard]] int64_t ColumnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
  [[nodiscard]] std::string ColumnBytes(int i) const {
    // An empty blob and NULL both give a null pointer here, and both become an empty string.
    const void* p = sqlite3_column_blob(stmt_, i);
    const int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

Store::~Store() { Close(); }

bool Store::Open(const std::string& path, std::string& error) {
  Close();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. The message is read from it
    // before Close releases it.
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    Close();
    return false;
  }
  // A statement waits up to five seconds for a lock held by another connection, such as the score
  // writer's own, before it fails as busy.
  sqlite3_busy_timeout(db_, 5000);
  // WAL with FULL sync: a commit returns only after the log is on disk, so an
  // acknowledged score survives a crash or a kill.
  Statement journal(db_, "PRAGMA journal_mode=WAL");
  const bool wal = journal.Step() == SQLITE_ROW && journal.ColumnBytes(0) == "wal";
  if (!wal || !Exec("PRAGMA synchronous=FULL") || !Exec(kSchema)) {
    error = sqlite3_errmsg(db_);
    Close();
    return false;
  }
  // Files made before logins kept the time of their latest wait.
  Statement column(db_, "SELECT 1 FROM pragma_table_info('logins') WHERE name = 'waited'");
  // CREATE TABLE IF NOT EXISTS leaves an older table as it was, so the column is added here.
  // Existing rows get 0, which counts as unused for a very long time.
  if (column.Step() != SQLITE_ROW && !Exec("ALTER TABLE logins ADD COLUMN waited INTEGER NOT NULL DEFAULT 0")) {
    error = sqlite3_errmsg(db_);
    Close();
    return false;
  }
  // A file that opens but cannot take a write would answer every wait and score with a
  // failure: one real, synced write now, or no start.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    error = "the file is read-only";
    Close();
    return false;
  }
  if (!Exec("INSERT OR REPLACE INTO opened(id, at) VALUES(1, strftime('%s', 'now'))")) {
    error = std::string("cannot write: ") + sqlite3_errmsg(db_);
    Close();
    return false;
  }
  return true;
}

void Store::Close() {
  // On a failed Open the statements journal and column may still be alive. sqlite3_close_v2 allows
  // that and frees the connection once they are finalised; plain sqlite3_close would refuse.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Store::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Store::WouldBindAnew(std::string_view login, std::string_view installationHash, int64_t now,
                          int64_t expirySeconds) {
  Statement find(db_, "SELECT installation, waited FROM logins WHERE login = ?1");
  find.Text(1, login);
  // Anything but a row counts as a new binding, a failed read included.
  if (find.Step() != SQLITE_ROW) return true;
  // Another installation may take over a lapsed name, and that counts as new too. With an expiry
  // of 100 and a last wait at 1000, the name is held at 1100 and free at 1101. BindLogin has to
  // draw the same line, or the limits would be applied to the wrong requests.
  return find.ColumnBytes(0) != installationHash && now - find.ColumnInt(1) > expirySeconds;
}

BindResult Store::BindLogin(std::string_view login, std::string_view installationHash, std::string_view address,
                            int64_t now, int64_t expirySeconds) {
  Statement find(db_, "SELECT installation, address, waited FROM logins WHERE login = ?1");
  find.Text(1, login);
  // The code is kept because no row and a failed read must part ways below: only SQLITE_DONE
  // proves that the login is unknown and may be inserted.
  const int rc = find.Step();
  if (rc == SQLITE_ROW) {
    if (find.ColumnBytes(0) != installationHash) {
      if (now - find.ColumnInt(2) <= expirySeconds) return BindResult::kTaken;
      // Unused for the expiry time: the name is free again, for this installation now.
      Statement take(db_,
                     "UPDATE logins SET installation = ?2, address = ?3, registered = ?4, waited = ?4"
                     " WHERE login = ?1");
      // The fourth value fills both registered and waited, since the takeover is itself a wait.
      take.Text(1, login).Text(2, installationHash).Text(3, address).Int(4, now);
      return take.Step() == SQLITE_DONE ? BindResult::kBound : BindResult::kFailed;
    }
    // Refreshes come every 45 s: the time is written only when it has grown stale.
    if (find.ColumnBytes(1) == address && now - find.ColumnInt(2) < kWaitedRefreshSeconds) return BindResult::kBound;
    // A changed address is written at once, whatever the age of the time. With an unchanged
    // address the stored time may trail the real latest wait by up to kWaitedRefreshSeconds, which
    // expiry and WaitedFrom then see.
    Statement move(db_, "UPDATE logins SET address = ?2, waited = ?3 WHERE login = ?1");
    move.Text(1, login).Text(2, address).Int(3, now);
    return move.Step() == SQLITE_DONE ? BindResult::kBound : BindResult::kFailed;
  }
  if (rc != SQLITE_DONE) return BindResult::kFailed;
  Statement add(db_, "INSERT INTO logins(login, installation, address, registered, waited) VALUES(?1, ?2, ?3, ?4, ?4)");
  add.Text(1, login).Text(2, installationHash).Text(3, address).Int(4, now);
  return add.Step() == SQLITE_DONE ? BindResult::kBound : BindResult::kFailed;
}

bool Store::WaitedFrom(std::string_view login, std::string_view address, int64_t now, int64_t withinSeconds) {
  Statement find(db_, "SELECT address, waited FROM logins WHERE login = ?1");
  find.Text(1, login);
  // An unknown login and a failed read both answer false, so a score is not admitted on a storage
  // error.
  if (find.Step() != SQLITE_ROW) return false;
  return find.ColumnBytes(0) == address && now - find.ColumnInt(1) <= withinSeconds;
}

std::optional<std::string> Store::LoginAddress(std::string_view login) {
  Statement find(db_, "SELECT address FROM logins WHERE login = ?1");
  find.Text(1, login);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return find.ColumnBytes(0);
}

std::vector<bool> Store::AddScores(std::span<const ScoreEntry> entries) {
  std::vector<bool> stored(entries.size(), false);
  // IMMEDIATE takes the write lock at the start, so a busy file shows here, before any row is
  // written, and the whole group is answered false.
  if (entries.empty() || !Exec("BEGIN IMMEDIATE")) return stored;
  // Prepared once for the whole group: parsing is most of the work besides the sync.
  Statement add(db_,
                "INSERT INTO scores(login, first_name, last_name, email, country, level, difficulty,"
                " points, address, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  // reached: the submission that brought the total to its value; earlier wins a tie.
  Statement total(db_,
                  "INSERT INTO totals(login, first_name, last_name, points, matches, reached)"
                  " VALUES(?1, ?2, ?3, ?4, 1, ?5)"
                  " ON CONFLICT(login) DO UPDATE SET first_name = excluded.first_name,"
                  " last_name = excluded.last_name, points = points + excluded.points,"
                  " matches = matches + 1,"
                  " reached = CASE WHEN excluded.points > 0 THEN excluded.reached ELSE reached END");
  Statement mark(db_, "SAVEPOINT one");
  Statement keep(db_, "RELEASE one");
  Statement undo(db_, "ROLLBACK TO one");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ScoreEntry& e = entries[i];
    // Each submission gets a savepoint inside the group's transaction, so it can be undone alone.
    if (mark.Reset().Step() != SQLITE_DONE) break;
    add.Reset().Text(1, e.login).Blob(2, e.firstName).Blob(3, e.lastName).Blob(4, e.email).Blob(5, e.country);
    add.Int(6, e.level).Int(7, e.difficulty).Int(8, e.points).Text(9, e.address).Int(10, e.at);
    bool ok = add.Step() == SQLITE_DONE;
    if (ok) {
      total.Reset().Text(1, e.login).Blob(2, e.firstName).Blob(3, e.lastName).Int(4, e.points);
      // The row id of the score just added serves as reached, so this must follow that insert
      // directly. A total of 4 reached at row 10 becomes 6 at row 15 after a win; a later score of
      // 0 points adds a match but leaves 6 and 15 as they are.
      ok = total.Int(5, sqlite3_last_insert_rowid(db_)).Step() == SQLITE_DONE;
    }
    // One submission's failure stays its own: its neighbours in the group go on.
    if (!ok) (void)undo.Reset().Step();
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released after a
    // failure as well.
    if (keep.Reset().Step() != SQLITE_DONE) break;
    stored[i] = ok;
  }
  // Some errors (a full disk, an I/O error) roll the whole transaction back by themselves.
  if (sqlite3_get_autocommit(db_) == 0 && Exec("COMMIT")) return stored;
  // Autocommit still off means that COMMIT failed and left the transaction open. Without the
  // rollback the next BEGIN on this connection would be refused.
  if (sqlite3_get_autocommit(db_) == 0) (void)Exec("ROLLBACK");
  // Nothing of the group was kept, so the entries already marked true have to be answered false
  // too.
  stored.assign(entries.size(), false);
  return stored;
}

// Counts the players ahead and adds one, in the same order as BestPlayers. With totals of 6
// reached at row 12, 6 at row 15 and 4 at row 3, the second has one player ahead and ranks 2. A
// login without points has no rank.
std::optional<int> Store::Rank(std::string_view login) {
  Statement find(db_, "SELECT points, reached FROM totals WHERE login = ?1 AND points > 0");
  find.Text(1, login);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  const int64_t points = find.ColumnInt(0);
  const int64_t reached = find.ColumnInt(1);
  Statement ahead(db_, "SELECT COUNT(*) FROM totals WHERE points > ?1 OR (points = ?1 AND reached < ?2)");
  ahead.Int(1, points).Int(2, reached);
  if (ahead.Step() != SQLITE_ROW) return std::nullopt;
  return static_cast<int>(ahead.ColumnInt(0) + 1);
}

std::vector<TableRow> Store::BestPlayers(int limit) {
  std::vector<TableRow> rows;
  Statement best(db_,
                 "SELECT login, first_name, last_name, points, matches FROM totals"
                 " WHERE points > 0 ORDER BY points DESC, reached LIMIT ?1");
  best.Int(1, limit);
  // An error ends the loop just as the last row does, so the rows read so far are returned.
  while (best.Step() == SQLITE_ROW) {
    TableRow r;
    // The place is the position in the sorted result, from 1. Two players cannot share a reached
    // value, because each is the row id of a different score, so there are no shared places.
    r.rank = static_cast<int>(rows.size()) + 1;
    r.login = best.ColumnBytes(0);
    r.firstName = best.ColumnBytes(1);
    r.lastName = best.ColumnBytes(2);
    r.points = best.ColumnInt(3);
    r.matches = best.ColumnInt(4);
    rows.push_back(std::move(r));
  }
  return rows;
}

std::optional<int64_t> Store::AddPairing(std::string_view login, std::string_view partner, int64_t now) {
  Statement add(db_, "INSERT INTO pairings(login, partner, at) VALUES(?1, ?2, ?3)");
  add.Text(1, login).Text(2, partner).Int(3, now);
  if (add.Step() != SQLITE_DONE) return std::nullopt;
  // The row id becomes the pairing number in the reply to choose. SQLite numbers a fresh table
  // from 1, so it stays apart from the 0 given to a player who chose himself.
  return sqlite3_last_insert_rowid(db_);
}

}  // namespace service
