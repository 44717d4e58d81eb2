#pragma once
// The About box opened from the dialog's context menu.
#include <QDialog>

class CAboutDlg : public QDialog {
 public:
  CAboutDlg(QWidget* parent, const QString& caption, const QString& text);
};
