// Sound sets and sound slots: every screen owns its sounds this way.
#include "game/audio/sound.h"

bool SoundSetLoad(std::span<SoundHandle> set, std::span<const std::string> names, uint8_t& released,
                  SoundHandle (*load)(std::string_view)) {
  // A set loaded again after a release must release what it loads if it fails half-way.
  released = 0;
  const SoundFileBufferHold hold;
  for (std::size_t i = 0; i < set.size() && i < names.size(); ++i) {
    set[i] = load(names[i]);
    if (!set[i]) {
      SoundSetRelease(set, released);
      return false;
    }
  }
  released = 0;
  return true;
}

void SoundSetStopAll(std::span<SoundHandle> set) {
  for (SoundHandle h : set) SoundStop(h);
}

void SoundSetRelease(std::span<SoundHandle> set, uint8_t& released) {
  if (released) return;
  released = 1;
  for (SoundHandle& h : set) {
    SoundRelease(h);
    h = nullptr;
  }
}

bool SoundSlotsLoad(std::span<SoundSlot> slots, std::span<const std::string> names) {
  const SoundFileBufferHold hold;
  for (std::size_t i = 0; i < slots.size() && i < names.size(); ++i) {
    SoundSlot& slot = slots[i];
    slot.sound = slot.is3D ? SoundLoad3D(names[i]) : SoundLoad(names[i]);
    if (!slot.sound) return false;
    // The buffer is its own 3D interface here.
    slot.buffer3D = slot.is3D ? slot.sound : nullptr;
  }
  return true;
}

void SoundSlotsRelease(std::span<SoundSlot> slots) {
  for (SoundSlot& slot : slots) {
    slot.buffer3D = nullptr;
    SoundRelease(slot.sound);
    slot.sound = nullptr;
  }
}
