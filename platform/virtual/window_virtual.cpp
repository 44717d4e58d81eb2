#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "platform/window.h"

namespace platform {

void VirtualResetClock(uint32_t seed);
extern const WindowBackend kVirtualWindow;

namespace {
std::string programDir;
bool timerRunning = false;
bool closed = false;
bool failTimer = false;
}  // namespace

void VirtualReset(const std::string& dir, uint32_t seed) {
  WindowInstallBackend(&kVirtualWindow);
  VirtualResetClock(seed);
  programDir = dir;
  if (!programDir.empty() && programDir.back() != '/') programDir += '/';
  timerRunning = false;
  closed = false;
  failTimer = false;
}

bool VirtualTimerRunning() { return timerRunning; }
bool VirtualWindowClosed() { return closed; }
void VirtualFailTimer(bool fail) { failTimer = fail; }

namespace {

bool StartTimer(int) {
  if (failTimer) return false;
  timerRunning = true;
  return true;
}

void StopTimer() { timerRunning = false; }

void Close() {
  if (closed) return;
  closed = true;
  TraceEvent("exit");
}

void MessageBox(const std::string& text, const std::string& caption) {
  TraceEvent("msgbox").Str("caption", caption).Str("text", text);
}

std::string Directory() { return programDir; }
bool DirectoriesKnown() { return true; }
WindowHandle Handle() { return 1; }
MainDialog* Dialog() { return nullptr; }
ChatControls* Chat() { return nullptr; }

}  // namespace

extern const WindowBackend kVirtualWindow = {StartTimer, StopTimer, Close, MessageBox, Directory,
                                             DirectoriesKnown, Handle, Dialog, Chat};

}  // namespace platform
