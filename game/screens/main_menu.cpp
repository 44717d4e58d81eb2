#include "game/screens/intro.h"

// The spoken main menu arrives with the voice menus; until then the intro leads
// to the main menu screen with nothing more.
void EnterMainMenu() {}
