// The headless driver's main window: no display, a timer the driver fires, message
// boxes into the trace.
#include "platform/trace.h"
#include "platform/virtual/virtual_internal.h"
#include "platform/virtual/virtual_time.h"
#include "platform/window.h"

namespace platform {

namespace {
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string programDir;
std::string configDir, dataDir;  // "": the game directory
bool timerRunning = false;
bool closed = false;
bool failTimer = false;
}  // namespace

void VirtualReset(const std::string& dir, uint32_t seed) {
  VirtualResetClock(seed);
  VirtualResetChat();
  programDir = WithSlash(dir);
  configDir.clear();
  dataDir.clear();
  timerRunning = false;
  closed = false;
  failTimer = false;
}

void VirtualSetPlayerFolders(const std::string& config, const std::string& data) {
  configDir = WithSlash(config);
  dataDir = WithSlash(data);
}

bool VirtualTimerRunning() { return timerRunning; }
bool VirtualWindowClosed() { return closed; }
void VirtualFailTimer(bool fail) { failTimer = fail; }

bool WindowStartTimer(int) {
  if (failTimer) return false;
  timerRunning = true;
  return true;
}

void WindowStopTimer() { timerRunning = false; }

void WindowClose() {
  if (closed) return;
  closed = true;
  TraceMark("exit");
}

void WindowMessageBox(const std::string& text, const std::string& caption) {
  TraceEvent("msgbox").Str("caption", caption).Str("text", text);
}

void WindowFail(const std::string& text) {
  WindowMessageBox(text, "Error!");
  WindowClose();
}

// The driver keeps the player's files in its game directory unless told otherwise: a run
// never touches the files of the developer who starts it.
GameFolders ProgramFolders() {
  return {programDir, programDir, configDir.empty() ? programDir : configDir, dataDir.empty() ? programDir : dataDir,
          programDir};
}
WindowHandle MainWindowHandle() { return 1; }
ChatControls* CreateChatControls() { return nullptr; }

}  // namespace platform
