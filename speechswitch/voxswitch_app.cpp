// Voxswitch: turns the game's synthetic speech on or off by renaming the relay's file.
#include <QApplication>

#include "platform/program_path.h"
#include "speechswitch/voxswitch_dlg.h"

class CVoxswitchApp {
 public:
  int InitInstance() {
    CVoxswitchDlg dlg(nullptr, platform::InvokedProgramDirectory(QCoreApplication::arguments().value(0).toLocal8Bit().toStdString()));
    if (dlg.OnInitDialog()) dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CVoxswitchApp theApp;
  return theApp.InitInstance();
}
