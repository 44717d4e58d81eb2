/*
 * Holds the game record and resets it by assigning a default-built one.
 */
#include "game/shell/game_state.h"

GameState game;

void ResetGameState() { game = GameState{}; }
