// Stand-in until the match arrives: a match that cannot start.
#include "game/match/match.h"

bool MatchStart() { return false; }
void MatchTick() {}
int MatchKeyDown(uint32_t, int, int) { return 1; }
void MatchKeyUp(uint32_t) {}
void StopMatchSounds() {}
