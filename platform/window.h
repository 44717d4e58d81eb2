#pragma once
// The main window's services for the shell: timer, close, message boxes, the
// program's directory. Real: the Qt main window of the game program
// (platform/qt/program). Driver and tests: the windowless one of platform/virtual.
#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = uintptr_t;  // 0 = no window
struct ChatControls;             // the hidden chat captions and rich-edit boxes

inline constexpr int kGameTimerId = 1;

[[nodiscard]] bool WindowStartTimer(int periodMs);
void WindowStopTimer();
// Asks the main window to close (WM_CLOSE); the shell's OnDestroy follows.
void WindowClose();
// A modal message box with an OK button.
void WindowMessageBox(const std::string& text, const std::string& caption);
// The running program's directory with a trailing '/', "" when it cannot be found.
[[nodiscard]] std::string ProgramDirectory();
// The two directory queries of start-up; on Linux only the home directory can fail.
[[nodiscard]] bool SystemDirectoriesKnown();
[[nodiscard]] WindowHandle MainWindowHandle();
// Creates the four hidden chat controls on the main window.
[[nodiscard]] ChatControls* CreateChatControls();

}  // namespace platform
