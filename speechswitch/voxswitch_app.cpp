// Voxswitch: turns the game's synthetic speech on or off by renaming the relay's file.
#include <QApplication>

#include "speechswitch/voxswitch_dlg.h"

class CVoxswitchApp {
 public:
  int InitInstance() {
    const QString dir = QCoreApplication::applicationDirPath();
    CVoxswitchDlg dlg(nullptr, dir.isEmpty() ? std::string{} : dir.toStdString() + '/');
    if (dlg.OnInitDialog()) dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CVoxswitchApp theApp;
  return theApp.InitInstance();
}
