#pragma once
// Each player's own folders for the game's files, as the XDG base directories name them:
// an installed game is read-only and shared by every user of the computer.
#include <string>

namespace platform {

// Each with a trailing '/'; all "" when no home folder is known.
struct PlayerFolders {
  std::string config;   // profile and settings: $XDG_CONFIG_HOME/kickvox/ (~/.config/kickvox/)
  std::string data;     // saved games, partner records: $XDG_DATA_HOME/kickvox/ (~/.local/share/kickvox/)
  std::string runtime;  // files made anew each start: $XDG_RUNTIME_DIR/kickvox/, else ~/.cache/kickvox/
};

// In the config folder: the speech switch's word for one player where the relay's program
// file cannot be renamed (an installed game). While it exists the game starts no relay.
inline constexpr const char* kSpeechOffFileName = "speech-off";

// From the environment: an unset, empty or relative variable takes its default, as the
// XDG base directory rules have it. The folders are not made here.
[[nodiscard]] PlayerFolders FindPlayerFolders();
// Makes dir and its missing parents (private to the player); true when it is a folder then.
[[nodiscard]] bool MakeFolders(const std::string& dir);

}  // namespace platform
