#pragma once
// At most a number of events per key in each window (a fixed window per key, a minute
// or an hour). The caller serialises every call.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace service {

inline constexpr int64_t kMinuteMs = 60'000;
inline constexpr int64_t kHourMs = 60 * kMinuteMs;

class RateLimit {
 public:
  explicit RateLimit(int perWindow, int64_t windowMs = kMinuteMs) : perWindow_(perWindow), windowMs_(windowMs) {}
  void SetLimit(int perWindow) { perWindow_ = perWindow; }
  // Counts one event for key; false (and nothing counted) when its window is full.
  // A limit of 0 or less takes everything.
  [[nodiscard]] bool Take(std::string_view key, int64_t nowMs);
  // Whether Take would count it, counting nothing.
  [[nodiscard]] bool Allows(std::string_view key, int64_t nowMs) const;

 private:
  struct Window {
    int64_t startMs = 0;
    int count = 0;
  };
  int perWindow_;
  int64_t windowMs_;
  int64_t lastSweepMs_ = 0;
  std::unordered_map<std::string, Window> windows_;
};

// The address and its prefix (/24 of IPv4, /64 of IPv6): one household or one provider's
// customer holds a whole prefix, so limits count both. "" for text that is no address.
[[nodiscard]] std::string AddressPrefix(std::string_view address);

}  // namespace service
