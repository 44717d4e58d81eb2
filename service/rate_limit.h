#pragma once
// At most a number of events per key in each minute (a fixed one-minute window per key).
// The caller serialises every call.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace service {

class RateLimit {
 public:
  explicit RateLimit(int perMinute) : perMinute_(perMinute) {}
  void SetPerMinute(int perMinute) { perMinute_ = perMinute; }
  // Counts one event for key; false (and nothing counted) when its minute is full.
  // A limit of 0 or less takes everything.
  [[nodiscard]] bool Take(std::string_view key, int64_t nowMs);
  // Whether Take would count it, counting nothing.
  [[nodiscard]] bool Allows(std::string_view key, int64_t nowMs) const;

 private:
  struct Window {
    int64_t startMs = 0;
    int count = 0;
  };
  int perMinute_;
  int64_t lastSweepMs_ = 0;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace service
