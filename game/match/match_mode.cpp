/*
 * Keeps the mode in force as a pointer in game.matchMode, where null stands for the all-default
 * kComputerMatch.
 */
#include "game/match/match_mode.h"

#include "game/match/match_internal.h"
#include "game/shell/game_state.h"

namespace {
const MatchMode kComputerMatch{};
}  // namespace

const MatchMode& CurrentMatchMode() { return game.matchMode ? *game.matchMode : kComputerMatch; }
// Only the address is kept, so mode must outlive its use here.
void SetMatchMode(const MatchMode& mode) { game.matchMode = &mode; }
void SetComputerMatchMode() { game.matchMode = nullptr; }

bool MatchOver() {
  const MatchMode& mode = CurrentMatchMode();
  return mode.over && mode.over();
}
