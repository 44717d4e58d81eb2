#pragma once
// The help pages of the match: the hint, sixteen topics ("help\level1\%d.vgz")
// and the return phrase, in record order.
#include <span>
#include <string>

inline constexpr int kHelpSoundCount = 18;  // helpCount; the last record is the return phrase

[[nodiscard]] std::span<const std::string> HelpSoundNames();
