// The window services for the shell, on the game's Qt main window
// (platform/qt/program/main_window.h).
#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

#include "platform/player_folders.h"
#include "platform/program_path.h"
#include "platform/qt/program/main_window.h"
#include "platform/trace.h"
#include "platform/window.h"

namespace platform {

// Passes the shell's window requests on to the one DevivavDlg that its static instance pointer
// names. While that pointer is null, the calls that need the window do nothing or give back false,
// zero or null. Message boxes and start-up failures still work then, and both are also recorded
// outside the dialog.
bool WindowStartTimer(int periodMs) { return DevivavDlg::instance && DevivavDlg::instance->StartTimer(periodMs); }

void WindowStopTimer() {
  if (DevivavDlg::instance) DevivavDlg::instance->StopTimer();
}

void WindowClose() {
  if (DevivavDlg::instance) DevivavDlg::instance->RequestClose();
}

void WindowMessageBox(const std::string& text, const std::string& caption) {
  TraceEvent("msgbox").Str("caption", caption).Str("text", text);
  // Without a main window the parent is null and the box stands on its own.
  QMessageBox box(QMessageBox::Warning, QString::fromLocal8Bit(caption.c_str()), QString::fromLocal8Bit(text.c_str()),
                  QMessageBox::Ok, DevivavDlg::instance);
  box.exec();
}

void WindowFail(const std::string& text) {
  std::fprintf(stderr, "kickvox: %s\n", text.c_str());
  // Blocks until the player dismisses the box, so the error is read before Fail queues the
  // window's close and sets exit status 1.
  WindowMessageBox(text, "Error!");
  if (DevivavDlg::instance) DevivavDlg::instance->Fail();
}

GameFolders ProgramFolders() {
  const GameLocation where = LocateGame(QCoreApplication::arguments().value(0).toLocal8Bit().toStdString());
  const PlayerFolders mine = FindPlayerFolders();
  return {where.game, where.helpers, mine.config, mine.data, mine.runtime};
}

WindowHandle MainWindowHandle() {
  return DevivavDlg::instance ? static_cast<WindowHandle>(DevivavDlg::instance->winId()) : 0;
}

ChatControls* CreateChatControls() {
  return DevivavDlg::instance ? DevivavDlg::instance->CreateChatControls() : nullptr;
}

}  // namespace platform
