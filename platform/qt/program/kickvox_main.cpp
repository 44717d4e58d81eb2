// The game program: the application object runs the main window modally, then ends.
#include <QApplication>

#include "game/shell/shell.h"
#include "platform/audio.h"
#include "platform/qt/devivav_dlg.h"

class DevivavApp : public QApplication {
 public:
  using QApplication::QApplication;

  // The main window runs modally; the program ends when it closes.
  int InitInstance() {
    DevivavDlg dlg;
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
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "xcb" : qgetenv("QT_QPA_PLATFORM"));
  DevivavApp app(argc, argv);
  app.setApplicationName("Kickvox");
  return app.InitInstance();
}
