#include "relay/voxlink_app.h"

#include <QApplication>

void CVoxlinkApp::InitInstance() {
  frame_ = std::make_unique<CMainFrame>();
  frame_->OnCreate();  // the window stays hidden: the game finds it by its title
}

int main(int argc, char** argv) {
  // The X11 plugin lets a hidden window read the clipboard (XWayland on Wayland desktops).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  CVoxlinkApp theApp;
  theApp.InitInstance();
  return app.exec();
}
