#pragma once
// The speech switch: gives the relay's program file its working name "Voxlink"
// (speech on) or its parked name "Voxlink1" (speech off) in the helpers folder. Where
// the file cannot be renamed (an installed game), speech is switched for this player
// alone by the file "speech-off" in his config folder.
#include <QDialog>
#include <string>

class QPushButton;

class CVoxswitchDlg : public QDialog {
 public:
  // helpersDir: the relay's folder with its trailing '/', "" when it is unknown.
  // configDir: "" renames the relay's file; else Disable writes the player's own switch
  // into this folder, and Enable removes it (and gives a parked relay its name back).
  CVoxswitchDlg(QWidget* parent, const std::string& helpersDir, const std::string& configDir = {});

  // Enables the button that applies; false when the dialog must close at once.
  [[nodiscard]] bool OnInitDialog();
  void OnEnableClicked();
  void OnDisableClicked();
  void OnCloseClicked();
  void OnSysCommand(int command);

  QPushButton* enableButton = nullptr;   // 1000
  QPushButton* disableButton = nullptr;  // 1001
  QPushButton* closeButton = nullptr;    // 1002

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  [[nodiscard]] bool OffForMe() const;

  std::string working_, parked_;
  std::string configDir_, speechOff_;
  bool dirKnown_;
};

inline constexpr int kVoxswitchAboutCommand = 16;
