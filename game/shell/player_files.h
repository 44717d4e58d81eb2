#pragma once
// The player's files in his own folders: an earlier build kept them in the game
// directory, where an installed game cannot write.
#include <string>

// Moves "config.dat" and "settings.ini" from gameDir to configDir, "game.dat" and the
// partner records of "from" to dataDir, each only when the new place has none (a file
// already there is the player's newer one: both stay). Said once on standard error;
// nothing happens when the folders are the same. Returns how many files were taken over.
int TakeOverOldFiles(const std::string& gameDir, const std::string& configDir, const std::string& dataDir);
