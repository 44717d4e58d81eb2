/*
 * Counts events per key in fixed windows, each starting at the key's first event, and reduces an
 * address to its network prefix. Take sweeps, then counts; Allows answers the same question and
 * leaves the map unchanged.
 */
#include "service/rate_limit.h"

#include <arpa/inet.h>

#include <cstring>

namespace service {

bool RateLimit::Take(std::string_view key, int64_t nowMs) {
  if (perWindow_ <= 0) return true;
  // Keys whose window has passed are forgotten, so memory follows the last window's callers.
  if (nowMs - lastSweepMs_ >= windowMs_) {
    for (auto it = windows_.begin(); it != windows_.end();)
      it = nowMs - it->second.startMs >= windowMs_ ? windows_.erase(it) : std::next(it);
    lastSweepMs_ = nowMs;
  }
  Window& w = windows_[std::string(key)];
  // A count of 0 marks an entry operator[] has just made, whose startMs of 0 is no real start.
  if (w.count == 0 || nowMs - w.startMs >= windowMs_) w = Window{nowMs, 0};
  if (w.count >= perWindow_) return false;
  ++w.count;
  return true;
}

bool RateLimit::Allows(std::string_view key, int64_t nowMs) const {
  if (perWindow_ <= 0) return true;
  const auto it = windows_.find(std::string(key));
  return it == windows_.end() || nowMs - it->second.startMs >= windowMs_ || it->second.count < perWindow_;
}

std::string AddressPrefix(std::string_view address) {
  const std::string text(address);
  char out[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    // The bytes are in network order, so index 3 is the last number of the dotted form.
    reinterpret_cast<unsigned char*>(&v4)[3] = 0;
    ::inet_ntop(AF_INET, &v4, out, sizeof out);
    return std::string(out) + "/24";
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    std::memset(v6.s6_addr + 8, 0, 8);
    ::inet_ntop(AF_INET6, &v6, out, sizeof out);
    return std::string(out) + "/64";
  }
  return {};
}

}  // namespace service
