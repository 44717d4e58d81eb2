// The game program: the application object runs the main window modally, then ends.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "game/shell/shell.h"
#include "platform/qt/program/main_window.h"
#include "platform/trace.h"

namespace {

int terminatePipe[2] = {-1, -1};

void OnTerminateSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(terminatePipe[1], &byte, 1);
}

}  // namespace

class DevivavApp : public QApplication {
 public:
  using QApplication::QApplication;

  // The main window runs modally; the program ends when it closes.
  int InitInstance() {
    DevivavDlg dlg;
    // A desktop logout or a kill asks the window to close, so sounds are released as usual.
    QSocketNotifier terminate(terminatePipe[0], QSocketNotifier::Read);
    QObject::connect(&terminate, &QSocketNotifier::activated, &dlg, [&dlg] { dlg.RequestClose(); });
    if (dlg.Initialise()) {
      dlg.show();
      dlg.exec();
    }
    OnDestroy();
    return dlg.ExitStatus();
  }
};

// KICKVOX_TRACE=file: the driver's trace of what the player hears, for tests and bug reports.
void OpenTrace() {
  const char* path = std::getenv("KICKVOX_TRACE");
  if (!path || !*path) return;
  std::FILE* file = std::fopen(path, "w");
  if (!file) return;
  platform::TraceSetSink([file](const std::string& line) {
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
  });
}

int main(int argc, char** argv) {
  OpenTrace();
  // The hidden relay reads the clipboard through X11 (XWayland on Wayland desktops).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  if (pipe(terminatePipe) == 0) {
    std::signal(SIGTERM, OnTerminateSignal);
    std::signal(SIGINT, OnTerminateSignal);
  }
  DevivavApp app(argc, argv);
  app.setApplicationName("Kickvox");
  return app.InitInstance();
}
