// The window services for the shell, on the game's Qt main window
// (platform/qt/program/main_window.h).
#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/program_path.h"
#include "platform/qt/program/main_window.h"
#include "platform/window.h"

namespace platform {

bool WindowStartTimer(int periodMs) { return DevivavDlg::instance && DevivavDlg::instance->StartTimer(periodMs); }

void WindowStopTimer() {
  if (DevivavDlg::instance) DevivavDlg::instance->StopTimer();
}

void WindowClose() {
  if (DevivavDlg::instance) DevivavDlg::instance->RequestClose();
}

void WindowMessageBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Warning, QString::fromLocal8Bit(caption.c_str()),
                  QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok, DevivavDlg::instance);
  box.exec();
}

std::string ProgramDirectory() {
  // The game directory holds every file the game reads: the one the player started it from.
  return InvokedProgramDirectory(QCoreApplication::arguments().value(0).toLocal8Bit().toStdString());
}

bool SystemDirectoriesKnown() { return !QStandardPaths::writableLocation(QStandardPaths::HomeLocation).isEmpty(); }

WindowHandle MainWindowHandle() {
  return DevivavDlg::instance ? static_cast<WindowHandle>(DevivavDlg::instance->winId()) : 0;
}

ChatControls* CreateChatControls() {
  return DevivavDlg::instance ? DevivavDlg::instance->CreateChatControls() : nullptr;
}

}  // namespace platform
