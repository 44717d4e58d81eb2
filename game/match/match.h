#pragma once
// The match against the computer: the front door for the shell, the screens,
// the help pages and the saved game.
#include <cstdint>

#include <span>

#include "game/match/match_sound_table.h"
#include "platform/keys.h"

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
// key: kKey0..kKey9 or kKeyEnter; any other code selects nobody.
void SelectPlayer(uint32_t key);
