/*
 * Answers modal dialogs from inside the test's own process. The action blocks in a dialog's event
 * loop, where the timer of AnswerModals still fires; it records the dialog and accepts it, which
 * lets the action go on. This needs the application object from EnsureApplication.
 */
#include "tests/support/modal_answer.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>

#include "tests/support/xvfb_display.h"

namespace kvtest {

void EnsureApplication() {
  if (QApplication::instance()) return;
  if (!EnsurePrivateDisplay()) std::abort();
  // QApplication keeps referring to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "kvtest";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

std::vector<ShownBox> AnswerModals(const std::function<void()>& action) {
  std::vector<ShownBox> shown;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    ShownBox box{dialog->windowTitle(), {}};
    if (auto* message = qobject_cast<QMessageBox*>(dialog)) {
      box.text = message->text();
    } else {
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!box.text.isEmpty()) box.text += '\n';
        box.text += label->text();
      }
    }
    shown.push_back(box);
    dialog->accept();
  });
  // Keeps firing every 5 ms, so boxes opened one after another are each answered.
  answer.start(5);
  action();
  answer.stop();
  return shown;
}

}  // namespace kvtest
