// The headless driver's main window: no display, a timer the driver fires, message
// boxes into the trace.
#include "platform/trace.h"
#include "platform/virtual/virtual_internal.h"
#include "platform/virtual/virtual_time.h"
#include "platform/window.h"

namespace platform {

namespace {
std::string programDir;
bool timerRunning = false;
bool closed = false;
bool failTimer = false;
}  // namespace

void VirtualReset(const std::string& dir, uint32_t seed) {
  VirtualResetClock(seed);
  VirtualResetChat();
  programDir = dir;
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  timerRunning = false;
  closed = false;
  failTimer = false;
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
  TraceEvent("exit");
}

void WindowMessageBox(const std::string& text, const std::string& caption) {
  TraceEvent("msgbox").Str("caption", caption).Str("text", text);
}

std::string ProgramDirectory() { return programDir; }
bool SystemDirectoriesKnown() { return true; }
WindowHandle MainWindowHandle() { return 1; }
ChatControls* CreateChatControls() { return nullptr; }

}  // namespace platform
