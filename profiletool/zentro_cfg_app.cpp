// kickvoxprofile: the profile dialog, shown once; the program ends when it closes.
#include <QApplication>
#include <QDir>

#include "profiletool/profile_dialog.h"

class CZentroCfgApp {
 public:
  int InitInstance() {
    // The directory of our own executable (from /proc/self/exe): the game directory.
    QString dir = QCoreApplication::applicationDirPath();
    CZentroCfgDlg dlg(nullptr, dir.isEmpty() ? std::string{} : dir.toStdString() + '/');
    if (dlg.OnInitDialog()) dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CZentroCfgApp theApp;
  return theApp.InitInstance();
}
