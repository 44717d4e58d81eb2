// Speech over the game, as a broadcast mix does it: the beds, the ball and the effects
// go down while a phrase plays, so that every phrase, the shortest answer to a key
// included, stands clear of what plays under it. Cues keep their level.
#include <cmath>

#include "platform/openal/openal_state.h"

namespace platform {
namespace {

// Only sounds started and not stopped since: one started later takes the duck as it starts.
void ApplyToAll() {
  for (AudioBuffer* b : audio.started)
    if (b->mix == AudioMix::kDucked && b->sourceCount > 0 && b->modelPlaying) ApplyGains(b);
}

bool AnySpeechPlaying() {
  for (const AudioBuffer* b : audio.started)
    if (b->mix == AudioMix::kSpeech && b->sourceCount > 0 && b->modelPlaying && BufferPlaying(b)) return true;
  return false;
}

}  // namespace

void AudioSetMix(AudioBuffer* b, AudioMix mix) {
  if (!b || b->sourceCount == 0) return;
  b->mix = mix;
  ApplyGains(b);
}

void AudioSetLevel(AudioBuffer* b, double db) {
  if (!b || b->sourceCount == 0) return;
  b->levelGain = static_cast<float>(std::pow(10.0, db / 20.0));
  // A source's gain is held at its maximum gain (1 unless raised) after everything else.
  for (int i = 0; i < b->sourceCount; ++i) alSourcef(b->sources[i], AL_MAX_GAIN, std::fmax(1.0f, b->levelGain));
  ApplyGains(b);
}

float AudioDuckGain() { return static_cast<float>(std::pow(10.0, audio.duckDb / 20.0)); }

void DuckForSpeech() {
  audio.duckHoldMs = kAudioDuckHoldMs;
  if (audio.duckDb == kAudioDuckDb) return;
  audio.duckDb = kAudioDuckDb;
  ApplyToAll();
}

void DuckAdvance(double elapsedMs) {
  if (audio.duckDb == 0) return;
  if (AnySpeechPlaying()) {
    audio.duckHoldMs = kAudioDuckHoldMs;
    return;
  }
  if (audio.duckHoldMs > 0) {
    audio.duckHoldMs -= elapsedMs;
    return;
  }
  audio.duckDb = std::fmin(0.0, audio.duckDb - kAudioDuckDb * elapsedMs / kAudioDuckReleaseMs);
  ApplyToAll();
}

}  // namespace platform
