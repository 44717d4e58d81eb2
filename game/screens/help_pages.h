#pragma once
// The help pages over the match against the computer: a voice menu of recorded
// topics, opened by the help request (F1) while the match freezes.
#include <cstdint>

// Loads the records and plays the hint; false (nothing loaded) when a file is missing.
[[nodiscard]] bool OpenHelp();
// Every key while help is open: arrows move round the topics, Enter replays or
// returns, Escape returns to the match.
void HelpKey(uint32_t key);
