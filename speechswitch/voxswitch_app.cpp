// Voxswitch: turns the game's synthetic speech on or off by renaming the relay's file,
// or for this player alone where the file belongs to the system.
#include <QApplication>
#include <unistd.h>

#include "platform/player_folders.h"
#include "platform/program_path.h"
#include "speechswitch/voxswitch_dlg.h"

class CVoxswitchApp {
 public:
  int InitInstance() {
    const std::string argv0 = QCoreApplication::arguments().value(0).toLocal8Bit().toStdString();
    const platform::GameLocation where = platform::LocateGame(argv0);
    // An installed game's files belong to the package manager and to every user: the
    // switch is then this player's own. A game built in the player's folder renames.
    const bool renames = where.helpers == where.game && ::access(where.helpers.c_str(), W_OK) == 0;
    CVoxswitchDlg dlg(nullptr, where.helpers, renames ? std::string() : platform::FindPlayerFolders().config);
    if (dlg.OnInitDialog()) dlg.exec();
    return 0;
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CVoxswitchApp theApp;
  return theApp.InitInstance();
}
