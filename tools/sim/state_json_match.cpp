#include "game/shell/game_state.h"
#include "tools/sim/state_json.h"

// The match's fields; controlledPlayer is the id of the player's controlled player, 0 when none.
void AppendMatchState(JsonFields& f) { f.Int("controlledPlayer", 0); }
