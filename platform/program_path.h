#pragma once
// Where a program finds its game directory: as the player sees it, never a link target.
#include <string>
#include <string_view>

namespace platform {

// The directory of the program as it was invoked (argv0: a path, or a bare name looked
// up on PATH), with a trailing '/'. Relative paths are taken from $PWD when that names
// the current directory, so a folder reached through symbolic links stays the folder the
// player chose; links are never resolved. Falls back to /proc/self/exe's directory, and
// "" when nothing can be found.
[[nodiscard]] std::string InvokedProgramDirectory(std::string_view argv0);

}  // namespace platform
