#pragma once
// In-process dialog tests: answers the modal boxes an action opens, recording each.
#include <QString>
#include <functional>
#include <vector>

namespace kvtest {

struct ShownBox {
  QString caption;
  QString text;  // a message box's text, or the labels of another dialog joined by '\n'
};

// Runs action; every modal dialog it opens is recorded and closed with its default answer.
std::vector<ShownBox> AnswerModals(const std::function<void()>& action);

// One QApplication for the whole test program, on the private Xvfb.
void EnsureApplication();

}  // namespace kvtest
