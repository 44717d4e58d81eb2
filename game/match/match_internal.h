#pragma once
// Private to the match: the pitch, the sounds, and the operations the match's files call
// on each other (what a mode drives is in match.h).
#include <cstdint>

#include "game/audio/sound.h"
#include "game/match/match.h"
#include "game/match/match_fields.h"
#include "game/match/match_players.h"
#include "game/match/match_sound_table.h"

// Pitch: 6 rows (0 at the computer's goal) by 7 columns, read row by row.
inline constexpr int kPitchRows = 6;
inline constexpr int kPitchCols = 7;
inline constexpr int kPitchCells = kPitchRows * kPitchCols;
inline constexpr int kBorder = 1000;  // cell values from here on lie off the field

// Value of a cell by index, or 0 outside the table.
[[nodiscard]] int PitchValue(int index);
// Index of the first cell holding value, or -1.
[[nodiscard]] int FindCell(int value);
// Value of the neighbour of a cell in direction 1..8; cpuPass uses the computer's
// offsets (two rows down for direction 5). 0 when the neighbour lies outside the table.
[[nodiscard]] int Neighbour(int index, int direction, bool cpuPass);
[[nodiscard]] inline bool IsOwnId(int id) { return id >= 1 && id <= 11; }
[[nodiscard]] inline bool IsCpuId(int id) { return id >= 101 && id <= 111; }
[[nodiscard]] OwnPlayer& Own(int id);  // id 1..11
[[nodiscard]] CpuPlayer& Cpu(int id);  // id 101..111
// The opponent on the cell directly above player n of rows 3 and 4 (n 1..7): 108 - n.
[[nodiscard]] inline int OpponentAbove(int n) { return 108 - n; }

// Sounds by index (Snd, Snd3D, StopCommentary, StopPassCues and StartCrowd: match.h).
void StopFootsteps();
void StopBallAndSteps();
void StopExcitedCrowd();  // both bgrn2 copies

// Countdowns and counts drawn at the start of a match and again when they run out (and
// in match.h: DrawCtrlAllowance, DrawReactionCountdown, DrawFallCountdown).
[[nodiscard]] int32_t DrawCpuFoulCountdown();
[[nodiscard]] int32_t DrawKeeperSaves();

// The mode's "nothing moves the ball any more" (never, against the computer).
[[nodiscard]] bool MatchOver();

// Possession.
// Nobody holds the ball; the computer players start counting their period afresh.
void ResetPossession();
void HolderSounds();
int AdvanceSweep(OwnPlayer& p);
void CrowdShout();
void MatchStep();

// Kicks.
void Kick();
[[nodiscard]] int KickTarget(OwnPlayer& p);
void MisdirectedPass();

void CornerKick();
void NearestPlayer(int row, int column, bool ownTeam);
