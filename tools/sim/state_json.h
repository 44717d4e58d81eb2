#pragma once
// The driver's "state" line: every named field of GameState.
#include <string>

[[nodiscard]] std::string GameStateJsonFields();
