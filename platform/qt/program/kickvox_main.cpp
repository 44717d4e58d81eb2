// The game program: the application object runs the main window modally, then ends.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

#include "game/shell/shell.h"
#include "platform/qt/devivav_dlg.h"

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
    return 0;
  }
};

int main(int argc, char** argv) {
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
