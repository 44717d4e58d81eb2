#pragma once
// The speech switch: gives the relay's program file its working name "Voxlink"
// (speech on) or its parked name "Voxlink1" (speech off) in the program's own directory.
#include <QDialog>
#include <string>

class QPushButton;

class CVoxswitchDlg : public QDialog {
 public:
  // dir: the directory of the executable with its trailing '/', "" when it is unknown.
  CVoxswitchDlg(QWidget* parent, std::string dir);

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
  std::string working_, parked_;
  bool dirKnown_;
};

inline constexpr int kVoxswitchAboutCommand = 16;
