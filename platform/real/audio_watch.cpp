// The mixer's lateness on the sound card: the device clock against the steady clock.
#include "platform/audio_watch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/openal/openal_state.h"

namespace platform {
namespace {

// The first second only finds the smallest lag: the mixer's rhythm settles after opening.
constexpr double kSettleMs = 1000;

// Shared by the watching thread and the start and stop functions. Only stop is touched by both
// sides while the thread runs; result is written once as it ends and read after the join.
struct Watch {
  std::thread thread;
  std::atomic<bool> stop{false};
  MixerLateness result;
};
Watch* watch = nullptr;

void Run(Watch* w, ALCdevice* device, double bufferMs, double periodMs) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  double base = 1e300;
  bool overBuffer = false, overTwoPeriods = false;
  MixerLateness r;
  while (!w->stop.load(std::memory_order_relaxed)) {
    ALCint64SOFT clockNs = 0;
    alcGetInteger64vSOFT(device, ALC_DEVICE_CLOCK_SOFT, 1, &clockNs);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The two clocks have different starting points, so only the growth over the smallest lag
    // counts: lags of 40, 43 and 52 ms give base 40 and a last over of 12.
    const double lag = wallMs - static_cast<double>(clockNs) / 1e6;
    base = std::min(base, lag);
    if (wallMs >= kSettleMs) {
      const double over = lag - base;
      r.worstMs = std::max(r.worstMs, over);
      // Counts crossings, not samples: with a 15 ms buffer, over values of 10, 20, 25, 10, 20 add
      // two.
      if (over > bufferMs && !overBuffer) ++r.lateByBuffer;
      if (over > 2 * periodMs && !overTwoPeriods) ++r.lateByTwoPeriods;
      overBuffer = over > bufferMs;
      overTwoPeriods = over > 2 * periodMs;
    }
    r.seconds = wallMs / 1000.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  w->result = r;
}

}  // namespace

void AudioWatchLatenessStart() {
  if (watch || !audio.device || !alcIsExtensionPresent(audio.device, "ALC_SOFT_device_clock")) return;
  const AudioBuffering b = AudioBufferingInForce();
  if (b.frequency <= 0) return;
  // For example, 256 frames at 44100 Hz last about 5.8 ms, so three periods make a 17.4 ms buffer.
  const double periodMs = 1000.0 * b.periodFrames / b.frequency;
  watch = new Watch;
  watch->thread = std::thread(Run, watch, audio.device, periodMs * b.periods, periodMs);
}

MixerLateness AudioWatchLatenessStop() {
  if (!watch) return {};
  watch->stop = true;
  // The thread queries the device until it is joined, so this has to happen before the device
  // closes.
  watch->thread.join();
  const MixerLateness r = watch->result;
  delete watch;
  watch = nullptr;
  return r;
}

}  // namespace platform
