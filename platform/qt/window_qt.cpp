// The main window's services for the shell, on the Qt main window.
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/program_path.h"
#include "platform/qt/devivav_dlg.h"
#include "platform/window.h"

namespace platform {
namespace {

bool StartTimer(int periodMs) { return DevivavDlg::instance && DevivavDlg::instance->StartTimer(periodMs); }

void StopTimer() {
  if (DevivavDlg::instance) DevivavDlg::instance->StopTimer();
}

void Close() {
  if (DevivavDlg::instance) DevivavDlg::instance->RequestClose();
}

void MessageBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Warning, QString::fromLocal8Bit(caption.c_str()),
                  QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok, DevivavDlg::instance);
  box.exec();
}

std::string Directory() {
  // The game directory holds every file the game reads: the one the player started it from.
  return InvokedProgramDirectory(QCoreApplication::arguments().value(0).toLocal8Bit().toStdString());
}

bool DirectoriesKnown() { return !QStandardPaths::writableLocation(QStandardPaths::HomeLocation).isEmpty(); }

WindowHandle Handle() {
  return DevivavDlg::instance ? static_cast<WindowHandle>(DevivavDlg::instance->winId()) : 0;
}

MainDialog* Dialog() { return reinterpret_cast<MainDialog*>(DevivavDlg::instance); }

ChatControls* Chat() {
  return DevivavDlg::instance ? DevivavDlg::instance->CreateChatControls() : nullptr;
}

}  // namespace

extern const WindowBackend kQtWindow = {StartTimer, StopTimer, Close, MessageBox, Directory,
                                        DirectoriesKnown, Handle, Dialog, Chat};

}  // namespace platform
