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

// The game's read-only folders, each with a trailing '/': the sounds and the private
// helper programs (the speech relay). "" when neither can be found.
struct GameLocation {
  std::string game;
  std::string helpers;
};
// A build tree keeps everything in the program's own folder; an installed tree keeps the
// sounds in its share folder and the helpers in its lib folder, found relative to the
// program, so a tree installed under any prefix runs where it lies. Tried for the folder
// the program was started from, then for the executable's own (a link to an installed
// program). Neither holding sounds: the folder it was started from, as before.
[[nodiscard]] GameLocation LocateGame(std::string_view argv0);

}  // namespace platform
