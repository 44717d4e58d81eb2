#pragma once
// The service's durable data in one SQLite file: login bindings, every score
// submission, the running totals of the high-score table and the pairings.
// One connection; the caller serialises every call.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace service {

inline constexpr int kTableSize = 100;  // players on the high-score table
// The time of a login's latest wait is written again only when older than this.
inline constexpr int64_t kWaitedRefreshSeconds = 600;
// A login unused this long goes to the next installation that waits with it.
inline constexpr int64_t kDefaultLoginExpirySeconds = 365LL * 24 * 60 * 60;

enum class BindResult { kBound, kTaken, kFailed };

struct ScoreEntry {
  std::string login, firstName, lastName, email, country, address;
  int level = 0;
  int difficulty = 0;
  int points = 0;
  int64_t at = 0;  // Unix seconds of the submission
};

struct TableRow {
  int rank = 0;
  std::string login, firstName, lastName;
  int64_t points = 0;
  int64_t matches = 0;
};

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens or creates the file: write-ahead log, every commit synced to disk. Fails with
  // the reason when the file (or its folder, where the log lives) cannot be written.
  [[nodiscard]] bool Open(const std::string& path, std::string& error);
  void Close();

  // Binds login to the installation on first use, or when the installation holding it
  // has not waited for expirySeconds, and records the address of this wait; kTaken when
  // another installation holds the login. true only once it is on disk.
  [[nodiscard]] BindResult BindLogin(std::string_view login, std::string_view installationHash,
                                     std::string_view address, int64_t now,
                                     int64_t expirySeconds = kDefaultLoginExpirySeconds);
  // Whether a wait of login by this installation would make a new binding (the login is
  // free, or released by expiry) rather than refresh its own.
  [[nodiscard]] bool WouldBindAnew(std::string_view login, std::string_view installationHash, int64_t now,
                                   int64_t expirySeconds = kDefaultLoginExpirySeconds);
  // Whether the login's latest wait came from address within the last withinSeconds
  // (as recorded: up to kWaitedRefreshSeconds early).
  [[nodiscard]] bool WaitedFrom(std::string_view login, std::string_view address, int64_t now, int64_t withinSeconds);
  // The address of the login's latest wait; nullopt for a login never registered.
  [[nodiscard]] std::optional<std::string> LoginAddress(std::string_view login);
  // Stores the submissions and updates the players' totals in one transaction with one
  // synced commit. A submission that fails is undone alone; stored[i] is true only once
  // entries[i] is on disk (every one false when the commit fails).
  [[nodiscard]] std::vector<bool> AddScores(std::span<const ScoreEntry> entries);
  // The player's place on the table (1 = best); nullopt without points.
  [[nodiscard]] std::optional<int> Rank(std::string_view login);
  [[nodiscard]] std::vector<TableRow> BestPlayers(int limit);
  // Records that login chose partner; gives the pairing's number.
  [[nodiscard]] std::optional<int64_t> AddPairing(std::string_view login, std::string_view partner, int64_t now);

 private:
  [[nodiscard]] bool Exec(const char* sql);
  sqlite3* db_ = nullptr;
};

}  // namespace service
