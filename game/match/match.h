#pragma once
// The match against the computer: the front door for the shell and the screens.
#include <cstdint>

// Loads the match sounds and starts the kick-off; false when a sound is missing.
[[nodiscard]] bool MatchStart();
void MatchTick();
// Returns 0 for Esc, 1 otherwise (the dispatcher ignores the value).
int MatchKeyDown(uint32_t key, int repeat, int leftHand);
void MatchKeyUp(uint32_t key);
// Stops every match sound (help, pause).
void StopMatchSounds();
