// kickvoxprofile: the profile dialog, shown once; the program ends when it closes.
#include <QApplication>

#include "platform/player_folders.h"
#include "profiletool/profile_dialog.h"

class CZentroCfgApp {
 public:
  int InitInstance() {
    // The player's own config folder, where the game reads the profile.
    const std::string dir = platform::FindPlayerFolders().config;
    CZentroCfgDlg dlg(nullptr, platform::MakeFolders(dir) ? dir : std::string());
    if (dlg.OnInitDialog()) dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CZentroCfgApp theApp;
  return theApp.InitInstance();
}
