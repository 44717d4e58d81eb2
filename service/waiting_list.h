#pragma once
// Players waiting for a partner, in the order they arrived. Kept in memory only:
// an entry lives as long as its player keeps sending wait requests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// The reply buffer of the game holds 10000 bytes with its terminator.
inline constexpr std::size_t kMaxListReplyBytes = 9999;

struct WaitingEntry {
  std::string login, firstName, lastName, address;
  int64_t lastWaitMs = 0;  // monotonic time of the latest wait request
};

class WaitingList {
 public:
  explicit WaitingList(int64_t timeoutMs) : timeoutMs_(timeoutMs) {}

  // Adds the player at the end or refreshes his entry where it stands.
  void Wait(WaitingEntry entry);
  void Remove(std::string_view login);
  // Drops entries whose latest wait is older than the time-out.
  void Expire(int64_t nowMs);
  [[nodiscard]] const WaitingEntry* Find(std::string_view login) const;
  // "0|" then "login^first^last|" for every waiting player but the requester,
  // as many whole records as fit in kMaxListReplyBytes.
  [[nodiscard]] std::string ShowReply(std::string_view requester) const;
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  int64_t timeoutMs_;
  std::vector<WaitingEntry> entries_;
};

}  // namespace service
