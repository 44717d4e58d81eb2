// The 110 match sounds: loading, releasing and the groups that stop together.
#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "platform/clock.h"

SoundHandle Snd(int index) { return game.matchSounds[index].sound; }
SoundHandle Snd3D(int index) { return game.matchSounds[index].buffer3D; }

bool LoadMatchSounds() {
  game.listener = SoundCreateListener();
  if (!game.listener) return false;
  // Armed before loading, so that a load failing half-way releases what it loaded
  // even after an earlier match has released its set.
  game.soundsReleased = 0;
  const auto entries = MatchSoundEntries();
  for (int i = 0; i < kMatchSoundCount; ++i) {
    SoundSlot& slot = game.matchSounds[i];
    const MatchSoundEntry& e = entries[static_cast<std::size_t>(i)];
    if (e.is3D) {
      slot.sound = SoundLoad3D(e.name);
      slot.buffer3D = slot.sound;
      slot.is3D = 1;
    } else {
      slot.sound = SoundLoad(e.name);
      slot.buffer3D = nullptr;
      slot.is3D = 0;
    }
    if (!slot.sound) {
      ReleaseMatchSounds();
      return false;
    }
  }
  game.soundsReleased = 0;
  return true;
}

void ReleaseMatchSounds() {
  if (game.soundsReleased) return;
  game.soundsReleased = 1;
  for (SoundSlot& slot : game.matchSounds) {
    slot.buffer3D = nullptr;
    SoundRelease(slot.sound);
    slot.sound = nullptr;
  }
  if (game.listener) {
    SoundReleaseListener(game.listener);
    game.listener = nullptr;
  }
}

void StopMatchSounds() {
  for (SoundSlot& slot : game.matchSounds) SoundStop(slot.sound);
}

void StopCommentary() {
  for (int i = kMatchNumber1; i <= kMatchLeft; ++i) SoundStop(Snd(i));
  for (int i = kMatchPenalty; i <= kMatchCatchCpu; ++i) SoundStop(Snd(i));
}

void StopPassCues() {
  SoundStop(Snd(kMatchPass1));
  SoundStop(Snd(kMatchPass2));
  SoundStop(Snd(kMatchPass3));
}

void StopFootsteps() {
  for (int i = kMatchStep1; i < kMatchRun1; ++i) SoundStop(Snd(i));
}

void StopBallAndSteps() {
  SoundStop(Snd(kMatchBall));
  SoundStop(Snd(kMatchSteps));
}

void StartCrowd(int32_t volume) {
  SoundLoop(Snd(kMatchCrowd), -5000, volume);
  SoundSetMinDistance(Snd3D(kMatchBack), 5.0f);
  SoundSetPosition(Snd3D(kMatchBack), 3.0f, 3.0f, -5.0f);
  SoundLoop(Snd(kMatchBack), 0, volume);
  platform::ClockSleep(300);
  SoundLoop(Snd(kMatchCrowd + 1), 5000, volume);
  SoundSetMinDistance(Snd3D(kMatchBack + 1), 5.0f);
  SoundSetPosition(Snd3D(kMatchBack + 1), -3.0f, 3.0f, -5.0f);
  SoundLoop(Snd(kMatchBack + 1), 0, volume);
}
