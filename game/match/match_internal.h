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
// Columns 0 and 6 lie off the field.
inline constexpr int kFirstFieldColumn = 1;
inline constexpr int kLastFieldColumn = 5;
inline constexpr int kDirectionCount = kDirUpLeft;  // directions 1..8

// Numbers by place, the same on both teams (the goalkeeper and the 9: match.h): the
// forwards 8 (on the left as his team faces), 9 and 10; 6 and 7 right behind them;
// 1..5 further back. The player's ids are the numbers; the other team's add kCpuIdOffset.
inline constexpr int kLeftForward = 8;
inline constexpr int kRightForward = 10;
inline constexpr int kFirstMidfielder = 6;
inline constexpr int kLastMidfielder = 7;
inline constexpr int kCpuLeftForward = kLeftForward + kCpuIdOffset;
inline constexpr int kCpuRightForward = kRightForward + kCpuIdOffset;

// Value of a cell by index, or 0 outside the table.
[[nodiscard]] int PitchValue(int index);
// Index of the first cell holding value, or -1.
[[nodiscard]] int FindCell(int value);
// Value of the neighbour of a cell in direction 1..8; cpuPass uses the computer's
// offsets (two rows down for direction 5). 0 when the neighbour lies outside the table.
[[nodiscard]] int Neighbour(int index, int direction, bool cpuPass);
[[nodiscard]] inline bool IsOwnId(int id) { return id >= kOwnFirst && id <= kOwnKeeper; }
[[nodiscard]] inline bool IsCpuId(int id) { return id >= kCpuFirst && id <= kCpuKeeper; }
[[nodiscard]] inline bool IsForward(int number) { return number >= kLeftForward && number <= kRightForward; }
[[nodiscard]] OwnPlayer& Own(int id);  // id 1..11
[[nodiscard]] CpuPlayer& Cpu(int id);  // id 101..111
// Players 1..7 each stand on the cell directly below an opponent, the other team's 8 - n.
[[nodiscard]] inline bool HasOpponentAbove(int n) { return n >= kOwnFirst && n <= kLastMidfielder; }
inline constexpr int kOpponentAboveSum = 8;  // n + the number of the opponent above n
[[nodiscard]] inline int OpponentAbove(int n) { return kCpuIdOffset + kOpponentAboveSum - n; }

// Where the match's pans reach, left (-) and right (+): applause, crowd loops, cues. The
// ball sweeps between the same edges of its holder's window: its position is its pan.
inline constexpr int kPanFar = 5000;
inline constexpr int kSweepEdge = kPanFar;
// The crowd's 3D sounds (its loops behind the listener, its shouts) are at full strength
// within this distance.
inline constexpr float kCrowdNear = 5.0f;
// The second copy of a crowd loop starts this long after the first (milliseconds).
inline constexpr int kCrowdCopyDelayMs = 300;
// The goalkeeper's catch countdown: a random spread - difficulty + this.
inline constexpr int32_t kCatchCountdownBase = 6;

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
