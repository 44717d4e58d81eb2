/*
 * Moves a menu index round its ring and speaks the item reached, with index 0 reserved for the
 * hint.
 */
#include "game/screens/voice_menu.h"

#include "game/shell/game_state.h"

int32_t MenuUp(int32_t index, int32_t last) {
  --index;
  // Only the hint gets below zero here; item 1 lands on 0 and wraps to the last item.
  if (index < 0) return 1;
  if (index == 0) return last;
  return index;
}

int32_t MenuDown(int32_t index, int32_t last) {
  ++index;
  return index > last ? 1 : index;
}

void MenuAnnounce(std::span<SoundHandle> set, int32_t index, int keep) {
  for (std::size_t i = 0; i < set.size(); ++i)
    if (static_cast<int>(i) != keep) SoundStop(set[i]);
  if (index >= 0 && static_cast<std::size_t>(index) < set.size()) SoundPlay(set[static_cast<std::size_t>(index)], 0, 0);
}

void MenuAutoAdvance(std::span<SoundHandle> set, int32_t& index, int keep) {
  // A player who has already left the hint has a nonzero index, so no item is announced over his
  // choice.
  if (set.empty() || SoundIsPlaying(set[0]) || !game.tickEnabled || index != 0) return;
  game.tickEnabled = 0;
  index = 1;
  MenuAnnounce(set, index, keep);
}
