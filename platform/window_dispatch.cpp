/*
 * Forwards the window services to the installed backend through one shared pointer, so callers
 * need not know which window they drive.
 */
#include "platform/window.h"

namespace platform {

extern const WindowBackend kVirtualWindow;

namespace {
// Starts at the virtual backend, and installing null returns to it, so the forwarding calls need
// no null check.
const WindowBackend* backend = &kVirtualWindow;
}

void WindowInstallBackend(const WindowBackend* b) { backend = b ? b : &kVirtualWindow; }

bool WindowStartTimer(int periodMs) { return backend->startTimer(periodMs); }
void WindowStopTimer() { backend->stopTimer(); }
void WindowClose() { backend->close(); }
void WindowMessageBox(const std::string& text, const std::string& caption) { backend->messageBox(text, caption); }
std::string ProgramDirectory() { return backend->programDirectory(); }
bool SystemDirectoriesKnown() { return backend->systemDirectoriesKnown(); }
WindowHandle MainWindowHandle() { return backend->mainWindow(); }
MainDialog* MainDialogObject() { return backend->mainDialog(); }
ChatControls* CreateChatControls() { return backend->createChatControls(); }

}  // namespace platform
