#pragma once
// The profile dialog: first name, last name, e-mail and login, saved to "config.dat"
// in the folder it is given (the player's own config folder).
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

class CZentroCfgDlg : public QDialog {
 public:
  // dir: the folder that holds "config.dat", with its trailing '/'; "" when there is none.
  CZentroCfgDlg(QWidget* parent, std::string dir);

  // Fills the boxes from the profile; false (after its message) when the dialog must close.
  [[nodiscard]] bool OnInitDialog();
  void OnOkClicked();
  void OnCancelClicked();
  void OnSysCommand(int command);

  QLineEdit* firstNameBox = nullptr;    // 1000
  QLineEdit* lastNameBox = nullptr;     // 1001
  QLineEdit* emailBox = nullptr;        // 1002
  QLineEdit* loginBox = nullptr;        // 1003
  QPushButton* okButton = nullptr;      // 1004
  QPushButton* cancelButton = nullptr;  // 1005

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ShowContextMenu(const QPoint& globalPos);

  std::string dir_;
};

inline constexpr int kAboutCommand = 16;
