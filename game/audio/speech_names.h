#pragma once
// Speech files stand above the game in the mix (the device lowers the rest while one plays).
#include <string_view>

// True for a game name ("level1\1.vgz", any case) that the manifest lists as speech.
[[nodiscard]] bool IsSpeechName(std::string_view name);
