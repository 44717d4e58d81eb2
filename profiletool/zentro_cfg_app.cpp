// kickvoxprofile: the profile dialog, shown once; the program ends when it closes.
#include <QApplication>
#include <QDir>

#include "platform/program_path.h"
#include "profiletool/profile_dialog.h"

class CZentroCfgApp {
 public:
  int InitInstance() {
    // The game directory: the one the player started us from, links left as they are.
    CZentroCfgDlg dlg(nullptr, platform::InvokedProgramDirectory(QCoreApplication::arguments().value(0).toLocal8Bit().toStdString()));
    if (dlg.OnInitDialog()) dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CZentroCfgApp theApp;
  return theApp.InitInstance();
}
