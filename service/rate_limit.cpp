#include "service/rate_limit.h"

namespace service {

namespace {
constexpr int64_t kMinuteMs = 60'000;
}

bool RateLimit::Take(std::string_view key, int64_t nowMs) {
  if (perMinute_ <= 0) return true;
  // Keys whose minute has passed are forgotten, so memory follows the last minute's callers.
  if (nowMs - lastSweepMs_ >= kMinuteMs) {
    for (auto it = windows_.begin(); it != windows_.end();)
      it = nowMs - it->second.startMs >= kMinuteMs ? windows_.erase(it) : std::next(it);
    lastSweepMs_ = nowMs;
  }
  Window& w = windows_[std::string(key)];
  if (w.count == 0 || nowMs - w.startMs >= kMinuteMs) w = Window{nowMs, 0};
  if (w.count >= perMinute_) return false;
  ++w.count;
  return true;
}

bool RateLimit::Allows(std::string_view key, int64_t nowMs) const {
  if (perMinute_ <= 0) return true;
  const auto it = windows_.find(std::string(key));
  return it == windows_.end() || nowMs - it->second.startMs >= kMinuteMs || it->second.count < perMinute_;
}

}  // namespace service
