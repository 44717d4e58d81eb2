#pragma once
// The six request paths of the game and their plain-text replies. A reply that
// starts with "0" is a success; every refusal starts with "error: ".
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "service/rate_limit.h"
#include "service/store.h"
#include "service/waiting_list.h"

namespace service {

using Params = std::multimap<std::string, std::string>;  // decoded query keys and values

inline constexpr int64_t kScoreWaitWindowSeconds = int64_t{24} * 60 * 60;
inline constexpr int kLoginScoresPerMinute = 3;
inline constexpr int kAddressScoresPerMinute = 10;
inline constexpr int kPrefixScoresPerMinute = 20;
inline constexpr int kNewLoginsPerAddressHour = 10;
inline constexpr int kNewLoginsPerPrefixHour = 30;

struct Reply {
  int status = 200;
  std::string body;
  std::string note;  // for the log line: what happened, never a secret
};

struct ServiceState {
  explicit ServiceState(int64_t waitTimeoutMs) : waiting(waitTimeoutMs) {}
  std::mutex mutex;  // guards everything below: requests run on several threads
  Store store;
  WaitingList waiting;
  std::string scoreKey;
  // The score key is no secret (every player's settings.ini holds it): a score counts only
  // for a login that waited from the same address within kScoreWaitWindowSeconds, and
  // only a few a minute per login and per address.
  RateLimit loginScores{kLoginScoresPerMinute};
  RateLimit addressScores{kAddressScoresPerMinute};
  RateLimit prefixScores{kPrefixScoresPerMinute};
  // Every new login is a row for good: a few an hour per address and per prefix.
  RateLimit addressNewLogins{kNewLoginsPerAddressHour, kHourMs};
  RateLimit prefixNewLogins{kNewLoginsPerPrefixHour, kHourMs};
  int64_t loginExpirySeconds = kDefaultLoginExpirySeconds;
  // The relay, when there is one: told of every accepted wait (it gives what follows the
  // "0" of the reply), and asked by choose for the address to give the guest instead of
  // the host's (nullopt: the host is reached directly). Both run under the mutex.
  std::function<std::string(const std::string& login, const std::string& address)> relayOnWait;
  std::function<std::optional<std::string>(const std::string& guest, const std::string& guestAddress,
                                           const std::string& host)>
      relayFor;
};

// The time of a request: monotonic milliseconds for the waiting list, Unix seconds for the file.
struct Clock {
  int64_t monotonicMs = 0;
  int64_t unixSeconds = 0;
};

[[nodiscard]] Reply HandleWait(ServiceState& s, const Params& p, std::string_view address, Clock now);
[[nodiscard]] Reply HandleShow(ServiceState& s, const Params& p, std::string_view address, Clock now);
[[nodiscard]] Reply HandleChoose(ServiceState& s, const Params& p, std::string_view address, Clock now);
[[nodiscard]] Reply HandleRemove(ServiceState& s, const Params& p, std::string_view address, Clock now);
// top1 in two steps: AdmitScore checks the submission and gives its refusal or the entry to
// store; once the store is done, StoredReply gives the answer. Storing is the caller's, so
// that many submissions can share one synced commit.
struct Admission {
  std::optional<Reply> refusal;
  ScoreEntry entry;
};
[[nodiscard]] Admission AdmitScore(ServiceState& s, const Params& p, std::string_view address, Clock now);
[[nodiscard]] Reply StoredReply(std::string_view login, bool stored);
// top2: the player's place when he is on the table, else "".
[[nodiscard]] Reply HandleResult(ServiceState& s, const Params& p, std::string_view address, Clock now);

// "::ffff:1.2.3.4" (an IPv4 peer on an IPv6 socket) becomes "1.2.3.4".
[[nodiscard]] std::string PeerAddress(std::string_view remote);
// SHA-256 in hex: the file keeps installation identifiers only in this form.
[[nodiscard]] std::string InstallationHash(std::string_view installationId);

}  // namespace service
