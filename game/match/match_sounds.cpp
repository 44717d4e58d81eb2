// The 110 match sounds: loading, releasing and the groups that stop together.
#include <array>
#include <string>
#include <vector>
#include <algorithm>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// The file names of a sound table in index order, as the slot loader takes them.
std::vector<std::string> SoundNames(std::span<const MatchSoundEntry> entries) {
  std::vector<std::string> out;
  for (const MatchSoundEntry& e : entries) out.push_back(e.name);
  return out;
}

bool AllFilesPresent(std::span<const MatchSoundEntry> entries) {
  for (const MatchSoundEntry& e : entries) {
    const std::string path = platform::ResolveGamePath(game.gameDir, e.name);
    if (path.empty() || !platform::FileExists(path)) return false;
  }
  return true;
}

}  // namespace

// A networked match plays its sounds only on its own screen (its start, before the
// screen is set, and a later chat screen stay silent); its state moves on regardless.
namespace {
bool Heard() {
  const uint32_t screen = CurrentMatchMode().soundScreen;
  return screen == 0 || game.screen == screen;
}
}  // namespace

SoundHandle Snd(int index) { return Heard() ? game.matchSounds[index].sound : nullptr; }
SoundHandle Snd3D(int index) { return Heard() ? game.matchSounds[index].buffer3D : nullptr; }

bool LoadMatchSounds() {
  // The menus' memory goes to the match's sounds, once every file of the match is there:
  // a match that cannot start for a missing file leaves the menus playing as they were.
  const bool release = AllFilesPresent(MatchSoundEntries());
  if (release) ReleaseSoundsUnheardInMatch();
  if (LoadMatchSoundTable(MatchSoundEntries())) return true;
  if (release) LoadSoundsUnheardInMatch();
  return false;
}

bool LoadMatchSoundTable(std::span<const MatchSoundEntry> entries) {
  game.listener = SoundCreateListener();
  if (!game.listener) return false;
  // Armed before loading, so that a load failing half-way releases what it loaded
  // even after an earlier match has released its set.
  game.soundsReleased = 0;
  const std::size_t count = std::min(entries.size(), std::size(game.matchSounds));
  for (std::size_t i = 0; i < count; ++i) game.matchSounds[i].is3D = entries[i].is3D;
  if (!SoundSlotsLoad(std::span(game.matchSounds, count), SoundNames(entries))) {
    ReleaseMatchSounds();
    return false;
  }
  game.soundsReleased = 0;
  return true;
}

void ReleaseMatchSounds() {
  if (game.soundsReleased) return;
  game.soundsReleased = 1;
  SoundSlotsRelease(game.matchSounds);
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
  if (CurrentMatchMode().commentaryIsNumbersOnly) return;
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

void StopExcitedCrowd() {
  SoundStop(Snd(kMatchExcitedCrowd));
  SoundStop(Snd(kMatchExcitedCrowd + 1));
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
