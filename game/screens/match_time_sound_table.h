#pragma once
// The match time menu: hint, the six lengths (item i is (10 - i) x 5 minutes), return.
#include <span>
#include <string>

inline constexpr int kMatchTimeSoundCount = 8;

[[nodiscard]] std::span<const std::string> MatchTimeSoundNames();
