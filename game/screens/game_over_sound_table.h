#pragma once
// The end-of-game phrases chosen by outcomeCode, and the exit phrase.
#include <cstdint>
#include <span>
#include <string>

inline constexpr const char* kExitSoundName = "game\\exit_game.vgz";

struct OutcomeSound {
  int32_t outcomeCode;
  std::string name;
};

// Every outcome with a phrase of its own; any code below 20 (10 while a match runs)
// takes the first entry.
[[nodiscard]] std::span<const OutcomeSound> OutcomeSounds();
// The phrase for outcomeCode; "" for a code that has none (above 50, between the listed ones).
[[nodiscard]] const std::string& OutcomeSoundName(int32_t outcomeCode);
