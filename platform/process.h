#pragma once
// Launching another program of the game directory.
#include <string>

namespace platform {

// Starts the program at path with no arguments, detached from this process (no window,
// standard streams on /dev/null, none of our descriptors). Does not wait for it;
// false only when the launch could not even be attempted or exec failed at once.
bool ProcessLaunchHidden(const std::string& path);

}  // namespace platform
