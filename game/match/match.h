#pragma once
// The match: the front door for the shell, the screens, the help pages, the saved game,
// and a mode that plays the match its own way (match_mode.h).
#include <cstdint>

#include <span>

#include "game/audio/sound.h"
#include "game/match/match_fields.h"
#include "game/match/match_mode.h"
#include "game/match/match_players.h"
#include "game/match/match_sound_table.h"
#include "platform/keys.h"

// The other team's player n has the id n + 100.
inline constexpr int kCpuIdOffset = 100;
inline constexpr int kOwnKeeper = 11;
inline constexpr int kCpuKeeper = 111;
// Who kicks off (each team's 1) and who takes a penalty (each team's 9, the other team's
// standing before this team's goal).
inline constexpr int kOwnFirst = 1;
inline constexpr int kCpuFirst = 101;
inline constexpr int kOwnNine = 9;
inline constexpr int kCpuNine = 109;

// The player's team holds the ball: ids 1..11 (and nobody, 0, before the first kick-off);
// the other team's are 101..111.
[[nodiscard]] constexpr bool OurSideHolds(int holder) { return holder < kCpuIdOffset; }

// The clock: a second passes when the tick count goes past kClockTickLast (it runs
// 0..12), and a minute starts at its second 59.
inline constexpr int32_t kClockTickLast = 12;
inline constexpr int32_t kLastSecond = 59;

// An out call as the mode hears it and the other side is told: the border cell reached
// plus kOutCallOffside (offside) or kOutCallOut (out); each lies in a band of its own.
inline constexpr int32_t kOutCallBand = 10000;
inline constexpr int32_t kOutCallOffside = kOutCallBand;
inline constexpr int32_t kOutCallOut = 2 * kOutCallBand;

// Loads the match sounds and starts the kick-off; false when a sound is missing.
[[nodiscard]] bool MatchStart();
void MatchTick();
// Always true: no match key closes the program.
bool MatchKeyDown(uint32_t key, int repeat, int leftHand);
void MatchKeyUp(uint32_t key);
// Stops every match sound (help, pause).
void StopMatchSounds();
// Off to the game-over screen: ticks off, match sounds stopped and released, the
// result announced from matchPoints and outcomeCode (Esc, full time, a save).
void LeaveMatch();

// For the saved-game loader and the help pages.
[[nodiscard]] bool LoadMatchSounds();
// The same rules for a table of the match's shape (the networked match's 114).
[[nodiscard]] bool LoadMatchSoundTable(std::span<const MatchSoundEntry> entries);
void ReleaseMatchSounds();
void ResetPlayers();
void ClearTransientFlags();
// ctrlAllowance, cpuFoulCountdown, catchCountdown, drawn in that order.
void DrawMatchParameters();
// Crowd back on, the holder gets the ball again after a whistle, ticks on.
void ResumeMatch();
// The keys that select a player: the digits, the keypad's digits, Enter.
[[nodiscard]] bool SelectsPlayer(uint32_t key);
// key: kKey0..kKey9 or kKeyEnter; any other code selects nobody.
void SelectPlayer(uint32_t key);

// What a mode drives: it runs the match's tick and keys its own way over these.
[[nodiscard]] OwnPlayer* ControlledPlayer();  // first controlled, or null
// Sounds by index.
[[nodiscard]] SoundHandle Snd(int index);
[[nodiscard]] SoundHandle Snd3D(int index);
void StopCommentary();
void StopPassCues();
void StartCrowd(int32_t volume);  // both crowd loops and the 3D bed, 300 ms apart
// Counts drawn at the start of a match and again when they run out.
[[nodiscard]] int32_t DrawCtrlAllowance();
[[nodiscard]] int32_t DrawReactionCountdown();
[[nodiscard]] int32_t DrawFallCountdown();
// The one place where this side decides who holds the ball (the mode's hooks around it).
void GiveBall(int id, bool openPlay);
// The hand-over without the bookkeeping and the hooks (a hand-over decided elsewhere).
void TakeOver(int id, bool openPlay);
void AnnounceHolder();
void CpuBallSound();
// Open play's beat: the step every second tick, a crowd shout every 51st.
void StepAndCrowd();
// The end of a goal celebration and the restart that follows; true while one runs.
bool CelebrationTick();
// Referee sequences and goals. The first call starts a sequence; the tick calls
// it again with the stored kind until it ends.
void RefereeEvent(RefereeKind kind);
void RestartEvent(RestartKind kind);
void OutEvent(int cell);
// The other side's referee, out and restart calls played on this side.
void RefereeFollow(RefereeKind kind);
void OutFollow(int value);  // an out call (cell + kOutCallOffside or kOutCallOut); starts the sequence
void OutFollowStep();       // the tick's next step
void RestartFollow(RestartKind kind);
// A sequence or a goal celebration runs: play, the clock and most keys stand still.
[[nodiscard]] bool SequenceRunning();
// The celebration of a goal by scorer; the tick waits for it to end.
void GoalScored(Team scorer);
// Clock and halves.
[[nodiscard]] bool AdvanceClock();
void EndOfHalf();
void HalfTransition();
