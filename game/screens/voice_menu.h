#pragma once
// What every spoken menu shares: the hint at index 0, items 1..last on a ring,
// each item spoken when it is reached.
#include <cstdint>
#include <span>

#include "game/audio/sound.h"
#include "platform/keys.h"

// Up: from the hint to item 1, from item 1 round to the last.
[[nodiscard]] int32_t MenuUp(int32_t index, int32_t last);
// Down: from the hint to item 1, from the last round to item 1.
[[nodiscard]] int32_t MenuDown(int32_t index, int32_t last);
// Stops every sound of the set except keep (a background loop; -1 for none), then plays index.
void MenuAnnounce(std::span<SoundHandle> set, int32_t index, int keep = -1);
// When the hint has ended: item 1 is announced and ticks are switched off.
void MenuAutoAdvance(std::span<SoundHandle> set, int32_t& index, int keep = -1);
