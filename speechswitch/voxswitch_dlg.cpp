/*
 * Shows the three-button dialog that turns speech on or off and works out its state from files on
 * disk instead of remembering it. An empty speechOff_ selects renaming the relay's file; otherwise
 * Disable writes the player's own switch file. OnInitDialog has to run before the dialog is shown,
 * since it picks the usable button and can refuse to open. Enable and Disable then change the
 * files, report the outcome and close the dialog.
 */
#include "speechswitch/voxswitch_dlg.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/files.h"
#include "platform/player_folders.h"

namespace {

// Multiplies before dividing, and integer division drops the rest: a 138 by 14 button becomes 207
// by 22 pixels.
QRect DialogUnits(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// A name exists when the file could be opened for reading. Asked without opening it:
// opening a FIFO would wait for a writer for ever.
bool Exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

void Message(QWidget* parent, const char* text, const char* caption) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

constexpr const char* kRetry = "Please restart this programm and try again";
constexpr std::string_view kSpeechOffText =
    "Written by Voxswitch: the synthetic speech of Kickvox is off for you.\n"
    "Run Voxswitch and press Enable, or remove this file, to turn it on again.\n";

}  // namespace

CVoxswitchDlg::CVoxswitchDlg(QWidget* parent, const std::string& helpersDir, const std::string& configDir)
    : QDialog(parent),
      working_(helpersDir + "Voxlink"),
      parked_(helpersDir + "Voxlink1"),
      configDir_(configDir),
      speechOff_(configDir.empty() ? std::string() : configDir + platform::kSpeechOffFileName),
      dirKnown_(!helpersDir.empty()) {
  setWindowTitle("Voxswitch");
  setFixedSize(DialogUnits(0, 0, 152, 71).size());
  enableButton = new QPushButton("Enable", this);
  enableButton->setGeometry(DialogUnits(7, 7, 138, 14));
  disableButton = new QPushButton("Disable", this);
  disableButton->setGeometry(DialogUnits(7, 28, 138, 14));
  closeButton = new QPushButton("Close", this);
  closeButton->setGeometry(DialogUnits(7, 48, 138, 14));
  connect(enableButton, &QPushButton::clicked, this, [this] { OnEnableClicked(); });
  connect(disableButton, &QPushButton::clicked, this, [this] { OnDisableClicked(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { OnCloseClicked(); });
}

// Constantly false in renaming mode, where speechOff_ is empty.
bool CVoxswitchDlg::OffForMe() const { return !speechOff_.empty() && platform::FileExists(speechOff_); }

bool CVoxswitchDlg::OnInitDialog() {
  if (!dirKnown_) return false;
  // The working name decides when both names exist: speech then counts as on unless the player's
  // own switch file is there.
  if (Exists(working_) && !OffForMe()) {  // speech is on
    enableButton->setEnabled(false);
    disableButton->setEnabled(true);
    disableButton->setFocus();
  } else if (Exists(parked_) || Exists(working_)) {  // speech is off, for everyone or for this player
    enableButton->setEnabled(true);
    disableButton->setEnabled(false);
    enableButton->setFocus();
  } else {
    return false;  // the relay is not installed: nothing to switch
  }
  return true;
}

void CVoxswitchDlg::OnEnableClicked() {
  // Speech is on only when both conditions hold, so the player's switch file goes first and the
  // name is restored after it.
  if (OffForMe()) (void)platform::RemoveFile(speechOff_);
  // Skipped when the working file is present, because rename would replace it with the parked one.
  if (!Exists(working_)) std::rename(parked_.c_str(), working_.c_str());
  // Judges by the files as they now stand, not by what the calls returned, so speech that was
  // already on also counts as success.
  if (Exists(working_) && !OffForMe()) Message(this, "SAPI features in Kickvox have been activated", "Ok!");
  else Message(this, kRetry, "Error!");
  accept();
}

void CVoxswitchDlg::OnDisableClicked() {
  bool off = false;
  if (speechOff_.empty()) {
    // With the old parked file gone, finding parked_ after the rename shows that the rename
    // worked; a leftover would pass that check by itself.
    if (Exists(parked_)) std::remove(parked_.c_str());
    std::rename(working_.c_str(), parked_.c_str());
    off = Exists(parked_);
  } else {
    // The relay's file belongs to the system: this player's own word instead.
    off = platform::MakeFolders(configDir_) &&
          platform::WriteFileReplacing(speechOff_, reinterpret_cast<const uint8_t*>(kSpeechOffText.data()),
                                       kSpeechOffText.size());
  }
  if (off) Message(this, "Please restart your computer to make changes active", "Ok!");
  else Message(this, kRetry, "Error!");
  // Closes the dialog after a failure too, so another try means starting the program again.
  accept();
}

void CVoxswitchDlg::OnCloseClicked() { accept(); }

void CVoxswitchDlg::OnSysCommand(int command) {
  // Takes 16 to 31 as the About command; 15 and 32 do nothing.
  if (command < kVoxswitchAboutCommand || command > 31) return;
  QDialog about(this);
  about.setWindowTitle("About Voxswitch");
  auto* layout = new QVBoxLayout(&about);
  layout->addWidget(new QLabel("Voxswitch Version 3.0", &about));
  auto* ok = new QPushButton("OK", &about);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, &about, &QDialog::accept);
  layout->addWidget(ok);
  about.exec();
}

// The context menu stands in for the system menu (right click or the Menu key).
void CVoxswitchDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addSeparator();
  bool aboutChosen = false;
  QAction* about = menu.addAction("&About Voxswitch...");
  // Only sets a flag, so the modal About box opens after the menu has closed. The local may be
  // captured by reference because exec blocks until then.
  connect(about, &QAction::triggered, this, [&aboutChosen] { aboutChosen = true; });
  menu.exec(event->globalPos());
  if (aboutChosen) OnSysCommand(kVoxswitchAboutCommand);
}
