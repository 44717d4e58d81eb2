#pragma once
// Gives the test program a private X server (Xvfb on a free display) for its whole run,
// so the real clipboard and widgets work on machines without a display.
#include <string>
#include <vector>

namespace kvtest {

// Starts Xvfb once and sets DISPLAY; true when a display is ready.
bool EnsurePrivateDisplay();
// Runs xdotool with args on that display and waits for it (5 s at most); true on success.
bool Xdotool(std::vector<std::string> args);

}  // namespace kvtest
