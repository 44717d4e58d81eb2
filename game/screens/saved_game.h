#pragma once
// The saved match against the computer, "game.dat".

// F2 in the match.
void SaveGame();
// The main menu's load game item: true when the saved match runs again.
[[nodiscard]] bool LoadSavedGame();
