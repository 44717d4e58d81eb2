#pragma once
// The main window's services for the shell: timer, close, message boxes, the
// program's directory. Real backend: Qt (platform/qt). Driver and tests: platform/virtual.
#include <cstdint>
#include <string>

namespace platform {

using WindowHandle = uintptr_t;  // 0 = no window
struct MainDialog;               // the main window object (parent of the chat controls)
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
[[nodiscard]] MainDialog* MainDialogObject();
// Creates the four hidden chat controls on the main window.
[[nodiscard]] ChatControls* CreateChatControls();

// The window behind these functions: the Qt main window in the game program,
// the windowless one of the headless driver (the default) otherwise.
struct WindowBackend {
  bool (*startTimer)(int periodMs);
  void (*stopTimer)();
  void (*close)();
  void (*messageBox)(const std::string& text, const std::string& caption);
  std::string (*programDirectory)();
  bool (*systemDirectoriesKnown)();
  WindowHandle (*mainWindow)();
  MainDialog* (*mainDialog)();
  ChatControls* (*createChatControls)();
};
void WindowInstallBackend(const WindowBackend* backend);

}  // namespace platform
