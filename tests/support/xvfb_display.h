#pragma once
// Gives the test program a private X server (Xvfb on a free display) for its whole run,
// so the real clipboard and widgets work on machines without a display.
namespace kvtest {

// Starts Xvfb once and sets DISPLAY; true when a display is ready.
bool EnsurePrivateDisplay();

}  // namespace kvtest
