/*
 * Runs the whole speaker test in one blocking call: it loads the sounds, places and plays the
 * phrases in table order with a second's pause after each, then returns to the menu and releases
 * them.
 */
#include "game/screens/screens.h"

#include <string>
#include <vector>

#include "game/screens/speaker_test_sound_table.h"
#include "game/shell/game_state.h"
#include "game/shell/settings.h"
#include "platform/clock.h"

bool RunSpeakerTest() {
  const auto entries = SpeakerTestEntries();
  std::vector<std::string> names;
  for (const SpeakerTestEntry& e : entries) names.push_back(e.name);
  // Clears handles left from an earlier run before loading, since the failure path releases all
  // slots.
  for (SoundSlot& slot : game.speakerTestSlots) slot = SoundSlot{nullptr, nullptr, 1};
  const bool hrtf = GameSettings().hrtf;
  SoundHandle hint = hrtf ? SoundLoad(kSpeakerTestHrtfHint) : nullptr;
  // A missing hint counts as a failure only with HRTF on; otherwise it was never requested.
  if (!SoundSlotsLoad(game.speakerTestSlots, names) || (hrtf && !hint)) {
    SoundSlotsRelease(game.speakerTestSlots);
    SoundRelease(hint);
    return false;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SoundSlot& slot = game.speakerTestSlots[i];
    SoundSetMinDistance(slot.buffer3D, kSpeakerTestMinDistance);
    SoundSetPosition(slot.buffer3D, entries[i].x, entries[i].y, entries[i].z);
    SoundPlayWait(slot.sound, 0, hrtf ? entries[i].hrtfVolume : 0);
    platform::ClockSleep(1000);
  }
  SoundPlayWait(hint, 0, 0);
  SoundRelease(hint);
  ReturnToMainMenu();
  // Loaded again on every run: nothing stays behind.
  SoundSlotsRelease(game.speakerTestSlots);
  return true;
}
