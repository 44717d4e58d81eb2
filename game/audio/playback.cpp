// Playing, looping, stopping and polling sounds.
#include "game/audio/sound.h"
#include "platform/clock.h"
#include "platform/trace.h"

namespace {

constexpr uint32_t kStatusPlaying = 1;
// Statuses are compared whole, so a looping sound (5) does not count as playing (1).
constexpr uint32_t kStatusLooping = 5;

void Trace(const char* ev, SoundHandle h, int32_t pan, int32_t volume) {
  if (!platform::TraceOn()) return;
  platform::TraceEvent(ev).Str("name", platform::AudioName(h)).Int("pan", pan).Int("vol", volume);
}

// Stop, rewind, pan, volume, then start. (The file's own rate always holds.)
void Restart(SoundHandle h, int32_t pan, int32_t volume, bool looping) {
  // A sound loaded with SoundLoadOnPlay may hold no samples yet, so they are read before the
  // start; for a sound that needs none this returns at once.
  SoundFillForPlay(h);
  platform::AudioStop(h);
  platform::AudioRewind(h);
  platform::AudioSetPan(h, pan);
  platform::AudioSetVolume(h, volume);
  platform::AudioStart(h, looping);
}

}  // namespace

void SoundPlay(SoundHandle h, int32_t pan, int32_t volume) {
  if (!h) return;
  Trace("play", h, pan, volume);
  Restart(h, pan, volume, false);
}

void SoundLoop(SoundHandle h, int32_t pan, int32_t volume) {
  if (!h) return;
  Trace("loop", h, pan, volume);
  Restart(h, pan, volume, true);
}

// Blocks the calling thread until the status is no longer kStatusPlaying. The start must not loop:
// a looping status would end the wait at once.
void SoundPlayWait(SoundHandle h, int32_t pan, int32_t volume) {
  if (!h) return;
  Trace("playwait", h, pan, volume);
  Restart(h, pan, volume, false);
  // Nothing else runs until the sound has ended; the thread sleeps between polls.
  while (platform::AudioStatus(h) == kStatusPlaying) platform::ClockYield(10);
  platform::AudioPoll();
}

// Unlike SoundLoop, this neither stops nor rewinds, so the sound is not sent back to its
// beginning. The samples may have been given up meanwhile, hence the fill.
void SoundResumeLoop(SoundHandle h, int32_t pan, int32_t volume) {
  if (!h) return;
  Trace("resume", h, pan, volume);
  SoundFillForPlay(h);
  platform::AudioSetPan(h, pan);
  platform::AudioSetVolume(h, volume);
  platform::AudioStart(h, true);
}

void SoundStop(SoundHandle h) {
  if (!h) return;
  // The status is read before the stop, and a sound at status 0 leaves no trace, so
  // SoundSetStopAll over a mostly idle set does not flood it.
  if (platform::TraceOn() && platform::AudioStatus(h) != 0)
    platform::TraceEvent("stop").Str("name", platform::AudioName(h));
  platform::AudioStop(h);
}

bool SoundIsPlaying(SoundHandle h) { return h && platform::AudioStatus(h) == kStatusPlaying; }
bool SoundIsLooping(SoundHandle h) { return h && platform::AudioStatus(h) == kStatusLooping; }

// The handle comes by value, so the caller's copy still points at the released buffer and must be
// cleared there, as SoundSetRelease does.
void SoundRelease(SoundHandle h) {
  if (!h) return;
  if (platform::TraceOn()) platform::TraceEvent("release").Str("name", platform::AudioName(h));
  platform::AudioRelease(h);
}

// A flat slot has a null buffer3D, so callers may pass it for any slot and only 3D ones are
// placed.
void SoundSetPosition(SoundHandle buffer3D, float x, float y, float z) {
  if (!buffer3D) return;
  if (platform::TraceOn())
    platform::TraceEvent("pos").Str("name", platform::AudioName(buffer3D)).Num("x", x).Num("y", y).Num("z", z);
  platform::AudioSetPosition(buffer3D, x, y, z);
}

void SoundSetMinDistance(SoundHandle buffer3D, float distance) {
  if (!buffer3D) return;
  if (platform::TraceOn())
    platform::TraceEvent("mindist").Str("name", platform::AudioName(buffer3D)).Num("d", distance);
  platform::AudioSetMinDistance(buffer3D, distance);
}

SoundListener SoundCreateListener() { return platform::AudioCreateListener(); }
void SoundReleaseListener(SoundListener listener) { platform::AudioReleaseListener(listener); }
