// Stand-in until the saved game arrives: nothing can be loaded.
#include "game/screens/saved_game.h"

void SaveGame() {}
bool LoadSavedGame() { return false; }
