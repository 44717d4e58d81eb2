// The sounds started and not stopped since, and what moves them without rendering: the
// mixer's model, the duck and the end reports walk this short list, not every sound loaded.
#include <algorithm>
#include <cmath>

#include "platform/openal/openal_state.h"
#include "platform/trace.h"

namespace platform {

void ListStarted(AudioBuffer* b) {
  if (b->listed) return;
  b->listed = true;
  // In the order of audio.live, so that ends reported in one render come in the same order.
  auto at = std::upper_bound(audio.started.begin(), audio.started.end(), b,
                             [](const AudioBuffer* x, const AudioBuffer* y) { return x->serial < y->serial; });
  audio.started.insert(at, b);
}

void Unlist(AudioBuffer* b) {
  if (!b->listed) return;
  b->listed = false;
  std::erase(audio.started, b);
}

int64_t MixerStep(uint32_t rate, int deviceRate) {
  // As the mixer computes it: the pitch in single precision, rounded to its fraction
  // bits; the highest pitch it allows went down from 255 to 10 with the finer fraction.
  const int bits = audio.mixerFracBits;
  const int64_t maxPitch = bits > 12 ? 10 : 255;
  const float pitch = static_cast<float>(rate) / static_cast<float>(deviceRate);
  if (pitch > static_cast<float>(maxPitch)) return maxPitch << bits;
  return std::max<int64_t>(std::lrintf(std::ldexp(pitch, bits)), 1);
}

int64_t MixerFramesToEnd(int64_t frames, uint32_t rate, int deviceRate) {
  const int64_t step = MixerStep(rate, deviceRate);
  return ((frames << audio.mixerFracBits) + step - 1) / step;
}

void AdvanceModelled(int64_t outFrames, int deviceRate) {
  // Most sounds share a rate: the step is worked out again only when it changes.
  uint32_t stepRate = 0;
  int64_t step = 0;
  for (AudioBuffer* b : audio.started) {
    if (!b->modelPlaying || b->frames <= 0) continue;
    if (b->rate != stepRate) {
      stepRate = b->rate;
      step = MixerStep(stepRate, deviceRate);
    }
    const int64_t end = b->frames << audio.mixerFracBits;
    b->position += step * outFrames;
    if (b->position < end) continue;
    if (b->looping) {
      b->position %= end;
    } else {
      // A source that played to its end starts again from 0 when played.
      b->modelPlaying = false;
      b->position = 0;
    }
  }
}

void ReportFinishedSounds() {
  if (TraceOn()) {
    for (AudioBuffer* b : audio.started) {
      if (b->oneShot && !BufferPlaying(b)) {
        b->oneShot = false;
        TraceEvent("end").Str("name", b->name);
      }
    }
  }
  // Those stopped since leave the list; one that ended by itself was reported just above.
  std::erase_if(audio.started, [](AudioBuffer* b) {
    if (b->modelPlaying) return false;
    b->listed = false;
    return true;
  });
}

}  // namespace platform
