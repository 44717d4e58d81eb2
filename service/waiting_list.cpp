/*
 * Keeps one entry per login in a vector whose order is the order of arrival, which a refresh
 * leaves alone. Find and ShowReply do not look at an entry's age, so a timed-out player stays
 * visible until Expire runs.
 */
#include "service/waiting_list.h"

#include <algorithm>

namespace service {

void WaitingList::Wait(WaitingEntry entry) {
  for (auto& e : entries_) {
    if (e.login == entry.login) {
      e = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

void WaitingList::Remove(std::string_view login) {
  std::erase_if(entries_, [&](const WaitingEntry& e) { return e.login == login; });
}

void WaitingList::Expire(int64_t nowMs) {
  std::erase_if(entries_, [&](const WaitingEntry& e) { return nowMs - e.lastWaitMs > timeoutMs_; });
}

// The pointer leads into the vector: use it before the next Wait, Remove or Expire, which may move
// or erase entries.
const WaitingEntry* WaitingList::Find(std::string_view login) const {
  for (const auto& e : entries_) {
    if (e.login == login) return &e;
  }
  return nullptr;
}

std::string WaitingList::ShowReply(std::string_view requester) const {
  std::string reply = "0|";
  std::string record;
  for (const auto& e : entries_) {
    if (e.login == requester) continue;
    record.assign(e.login).append("^").append(e.firstName).append("^").append(e.lastName).append("|");
    if (reply.size() + record.size() > kMaxListReplyBytes) break;
    reply += record;
  }
  return reply;
}

}  // namespace service
