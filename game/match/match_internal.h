#pragma once
// Private to the match: the pitch, the sounds by index, and the operations the
// match's files call on each other.
#include <cstdint>

#include "game/audio/sound.h"
#include "game/match/match_fields.h"
#include "game/match/match_mode.h"
#include "game/match/match_players.h"
#include "game/match/match_sound_table.h"

// Pitch: 6 rows (0 at the computer's goal) by 7 columns, read row by row.
inline constexpr int kPitchRows = 6;
inline constexpr int kPitchCols = 7;
inline constexpr int kPitchCells = kPitchRows * kPitchCols;
inline constexpr int kBorder = 1000;   // cell values from here on lie off the field
inline constexpr int kOwnKeeper = 11;
inline constexpr int kCpuKeeper = 111;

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
[[nodiscard]] OwnPlayer* ControlledPlayer();  // first controlled, or null
// The opponent on the cell directly above player n of rows 3 and 4 (n 1..7): 108 - n.
[[nodiscard]] inline int OpponentAbove(int n) { return 108 - n; }

// Sounds by index.
[[nodiscard]] SoundHandle Snd(int index);
[[nodiscard]] SoundHandle Snd3D(int index);
void StopCommentary();
void StopPassCues();
void StopFootsteps();
void StopBallAndSteps();
void StopExcitedCrowd();  // both bgrn2 copies
void StartCrowd(int32_t volume);  // both crowd loops and the 3D bed, 300 ms apart

// Countdowns and counts drawn at the start of a match and again when they run out.
[[nodiscard]] int32_t DrawCtrlAllowance();
[[nodiscard]] int32_t DrawCpuFoulCountdown();
[[nodiscard]] int32_t DrawReactionCountdown();
[[nodiscard]] int32_t DrawFallCountdown();
[[nodiscard]] int32_t DrawKeeperSaves();

// The mode's "nothing moves the ball any more" (never, against the computer).
[[nodiscard]] bool MatchOver();

// Possession.
// The one place where this side decides who holds the ball (the mode's hooks around it).
void GiveBall(int id, bool openPlay);
// The hand-over without the bookkeeping and the hooks (a hand-over decided elsewhere).
void TakeOver(int id, bool openPlay);
// Nobody holds the ball; the computer players start counting their period afresh.
void ResetPossession();
void AnnounceHolder();
void HolderSounds();
void CpuBallSound();
int AdvanceSweep(OwnPlayer& p);
void CrowdShout();
void MatchStep();
// Open play's beat: the step every second tick, a crowd shout every 51st.
void StepAndCrowd();
// The end of a goal celebration and the restart that follows; true while one runs.
bool CelebrationTick();

// Kicks.
void Kick();
[[nodiscard]] int KickTarget(OwnPlayer& p);
void MisdirectedPass();

// Referee sequences and goals. The first call starts a sequence; the tick calls
// it again with the stored kind until it ends.
void RefereeEvent(RefereeKind kind);
void RestartEvent(RestartKind kind);
void OutEvent(int cell);
// The other side's referee, out and restart calls played on this side.
void RefereeFollow(RefereeKind kind);
void OutFollow(int value);  // cell + 10000 (offside) or + 20000 (out); starts the sequence
void OutFollowStep();       // the tick's next step
void RestartFollow(RestartKind kind);
// A sequence or a goal celebration runs: play, the clock and most keys stand still.
[[nodiscard]] bool SequenceRunning();
void CornerKick();
void NearestPlayer(int row, int column, bool ownTeam);
// The celebration of a goal by scorer; the tick waits for it to end.
void GoalScored(Team scorer);

// Clock and halves.
[[nodiscard]] bool AdvanceClock();
void EndOfHalf();
void HalfTransition();
