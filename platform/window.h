#pragma once
// The main window's services for the shell: timer, close, message boxes, the
// program's folders. Real: the Qt main window of the game program
// (platform/qt/program). Driver and tests: the windowless one of platform/virtual.
#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = uintptr_t;  // 0 = no window
struct ChatControls;             // the hidden chat captions and rich-edit boxes

inline constexpr int kGameTimerId = 1;

[[nodiscard]] bool WindowStartTimer(int periodMs);
void WindowStopTimer();
// Asks the main window to close; the shell's OnDestroy follows.
void WindowClose();
// A modal message box with an OK button.
void WindowMessageBox(const std::string& text, const std::string& caption);
// A start-up failure: one message box (caption "Error!") that screen readers read, the
// same line on standard error, then the window closes and the program ends with a
// non-zero status once the box is closed.
void WindowFail(const std::string& text);

// Every folder of the running game, each with a trailing '/'; "" for one that cannot be
// found. game and helpers are read-only (shared by every user of an installed game);
// config, data and runtime are the player's own (platform/player_folders.h).
struct GameFolders {
  std::string game;     // the sounds: the game directory
  std::string helpers;  // the speech relay's program
  std::string config;   // profile and settings
  std::string data;     // saved games and partner records
  std::string runtime;  // the sound library's configuration, made anew each start
};
[[nodiscard]] GameFolders ProgramFolders();
[[nodiscard]] WindowHandle MainWindowHandle();
// Creates the four hidden chat controls on the main window.
[[nodiscard]] ChatControls* CreateChatControls();

}  // namespace platform
