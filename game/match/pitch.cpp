// The pitch grid and the team records.
#include <array>

#include "game/match/match_internal.h"
#include "game/shell/game_state.h"

namespace {

// Chequered: horizontal and vertical neighbours belong to the other team.
constexpr std::array<int, kPitchCells> kPitchGrid = {
    1500, 1501, 111, 111, 111, 1502, 1503,  //
    1400, 8,    102, 9,   101, 10,   1401,  //
    1300, 105,  6,   104, 7,   103,  1301,  //
    1200, 3,    107, 4,   106, 5,    1201,  //
    1100, 110,  1,   109, 2,   108,  1101,  //
    1000, 1001, 11,  11,  11,  1002, 1003,
};

// Offsets of directions 1..8 (index 0 unused).
constexpr std::array<int, 9> kOffsets = {0, -7, -6, 1, 8, 7, 6, -1, -8};
// Only straight down differs: 14 skips the other team's row, so 102 at cell 9 reaches 107 at cell
// 23.
constexpr std::array<int, 9> kCpuOffsets = {0, -7, -6, 1, 8, 14, 6, -1, -8};

}  // namespace

// 0 means off the grid, since no cell holds 0.
int PitchValue(int index) {
  return index >= 0 && index < kPitchCells ? kPitchGrid[static_cast<std::size_t>(index)] : 0;
}

// A goalkeeper fills three cells and the leftmost is found: 11 gives 37. An absent value gives -1.
int FindCell(int value) {
  for (int i = 0; i < kPitchCells; ++i)
    if (kPitchGrid[static_cast<std::size_t>(i)] == value) return i;
  return -1;
}

// Columns are not checked: the border columns keep a player's one-column move from wrapping into
// another row. CpuThink takes 0 as no pass.
int Neighbour(int index, int direction, bool cpuPass) {
  if (index < 0 || direction < kDirUp || direction > kDirectionCount) return 0;
  const auto& offsets = cpuPass ? kCpuOffsets : kOffsets;
  return PitchValue(index + offsets[static_cast<std::size_t>(direction)]);
}

// Ids count from 1 and are not checked here, so callers test IsOwnId first.
OwnPlayer& Own(int id) { return game.ownPlayers[id - 1]; }
CpuPlayer& Cpu(int id) { return game.cpuPlayers[id - kCpuFirst]; }

// Null when no own player is controlled, which HolderSounds tests for.
OwnPlayer* ControlledPlayer() {
  for (OwnPlayer& p : game.ownPlayers)
    if (p.controlled) return &p;
  return nullptr;
}
