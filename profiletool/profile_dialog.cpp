/*
 * Shows and edits the four profile fields in a fixed-size Qt dialog. The constructor builds the
 * boxes and buttons, OnInitDialog then fills them from the profile in dir_, and OnOkClicked checks
 * the trimmed texts before it saves and accepts. A failed check or save shows a message and leaves
 * the dialog open with what was typed. The context menu reaches the About box through
 * OnSysCommand.
 */
#include "profiletool/profile_dialog.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QValidator>
#include <array>
#include <string_view>

#include "common/profile/profile.h"
#include "profiletool/about_dlg.h"

namespace {

// Three fields at the limit, the login and three line feeds stay within the profile limit.
static_assert(3 * profile::kMaxFieldBytes + profile::kMaxLoginChars + 3 <= profile::kMaxProfileBytes);

// Dialog units of the 8-point dialog font, in pixels.
QRect DialogUnits(int x, int y, int w, int h) {
  // Widths scale by 1.5 and heights by 1.625, with integer division dropping the fraction: the 166
  // by 204 dialog becomes 249 by 331 pixels.
  auto px = [](int dx) { return dx * 3 / 2; };
  auto py = [](int dy) { return dy * 13 / 8; };
  return QRect(px(x), py(y), px(w), py(h));
}

// Typed (or pasted) capitals become lower case, as in a lower-case-only edit box.
class LowerCase : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Rewriting the input in place and answering Acceptable makes QLineEdit take the changed text,
    // so a capital is converted instead of refused.
    input = input.toLower();
    return Acceptable;
  }
};

void Message(QWidget* parent, const char* text, const char* caption) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

// Drops white space at both ends, so a box holding only spaces counts as empty, and converts to
// UTF-8.
std::string Trimmed(const QLineEdit* box) { return box->text().trimmed().toStdString(); }

}  // namespace

CZentroCfgDlg::CZentroCfgDlg(QWidget* parent, std::string dir) : QDialog(parent), dir_(std::move(dir)) {
  setWindowTitle("Kickvox  configuration");
  setFixedSize(DialogUnits(0, 0, 166, 204).size());
  struct Row {
    const char* label;
    QRect labelRect, boxRect;
    QLineEdit** box;
  };
  // Each row carries the address of a member pointer, so the loop can create the box and store it
  // where the other methods use it.
  const std::array<Row, 4> rows{{
      {"First name", DialogUnits(18, 6, 138, 12), DialogUnits(12, 24, 144, 18), &firstNameBox},
      {"Last name", DialogUnits(12, 48, 144, 12), DialogUnits(12, 66, 144, 18), &lastNameBox},
      {"E-mail", DialogUnits(12, 90, 144, 12), DialogUnits(12, 108, 144, 18), &emailBox},
      {"Login", DialogUnits(12, 132, 144, 12), DialogUnits(12, 150, 144, 18), &loginBox},
  }};
  for (const Row& row : rows) {
    auto* label = new QLabel(row.label, this);
    label->setGeometry(row.labelRect);
    *row.box = new QLineEdit(this);
    (*row.box)->setGeometry(row.boxRect);
    label->setBuddy(*row.box);  // the screen reader names the box after its label
  }
  loginBox->setValidator(new LowerCase(loginBox));

  okButton = new QPushButton("Ok", this);
  okButton->setGeometry(DialogUnits(12, 180, 66, 18));
  okButton->setDefault(true);  // Enter saves after the checks, never closes unsaved
  cancelButton = new QPushButton("Cancel", this);
  cancelButton->setGeometry(DialogUnits(90, 180, 66, 18));
  connect(okButton, &QPushButton::clicked, this, [this] { OnOkClicked(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { OnCancelClicked(); });

  // The context menu stands in for the system menu: right click, Menu key or Shift+F10.
  auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  // A key press carries no mouse position, so the menu opens at the dialog's centre.
  connect(shiftF10, &QShortcut::activated, this, [this] { ShowContextMenu(mapToGlobal(rect().center())); });
}

bool CZentroCfgDlg::OnInitDialog() {
  // Without a folder there is nothing to load from or save to; InitInstance then skips exec and
  // the dialog never appears.
  if (dir_.empty()) {
    Message(this, "Can't open the program", "Error!");
    return false;
  }
  profile::Fields fields;
  profile::ProfileLoadForEditing(dir_, fields);
  firstNameBox->setText(QString::fromStdString(fields.firstName));
  lastNameBox->setText(QString::fromStdString(fields.lastName));
  emailBox->setText(QString::fromStdString(fields.email));
  loginBox->setText(QString::fromStdString(fields.login));
  // QLineEdit also cuts text it already holds to this length, so a longer login from the profile
  // is shortened here.
  loginBox->setMaxLength(static_cast<int>(profile::kMaxLoginChars));
  return true;
}

void CZentroCfgDlg::OnOkClicked() {
  // Ties a box to the field it fills and to its messages, so three fields share one order of
  // checks: empty, too long, control character.
  struct Check {
    QLineEdit* box;
    std::string* field;
    const char* emptyMessage;
    const char* longMessage;
    const char* controlMessage;
  };
  profile::Fields fields;
  const std::array<Check, 3> names{{
      {firstNameBox, &fields.firstName, "You forgot to tape your first name",
       "Your first name is too long\nPlease note, this field can't be longer than 99 characters.",
       "Your first name contains a line break or a tab\nPlease note, this field can't hold control characters."},
      {lastNameBox, &fields.lastName, "You forgot to tape your last name",
       "Your last name is too long\nPlease note, this field can't be longer than 99 characters.",
       "Your last name contains a line break or a tab\nPlease note, this field can't hold control characters."},
      {emailBox, &fields.email, "You forgot to tape your e-mail",
       "Your e-mail is too long\nPlease note, this field can't be longer than 99 characters.",
       "Your e-mail contains a line break or a tab\nPlease note, this field can't hold control characters."},
  }};
  for (const Check& check : names) {
    *check.field = Trimmed(check.box);
    // The first failure returns, so one click shows one message and nothing has been written yet.
    if (check.field->empty()) return Message(this, check.emptyMessage, "Error!");
    // Bytes of the saved text: letters outside ASCII take two or more.
    if (check.field->size() > profile::kMaxFieldBytes) return Message(this, check.longMessage, "Error!");
    // A pasted line feed would split the profile's lines; tabs and other controls break the service's checks.
    for (unsigned char c : *check.field)
      if (c < 0x20 || c == 0x7f) return Message(this, check.controlMessage, "Error!");
  }
  fields.login = Trimmed(loginBox);
  if (!profile::ValidLogin(fields.login))
    return Message(this,
                   "You must tape your login by using numbers or letters only\n"
                   "Please note, this field can't be blank.",
                   "Error!");

  // Reached only when all four fields have passed; after a failed save the user can press Ok
  // again.
  if (!profile::ProfileSave(dir_, profile::ProfileJoin(fields)))
    return Message(this, "Can't create file for data", "Error!");
  Message(this, "Your data was saved successfully", "All right!");
  accept();
}

void CZentroCfgDlg::OnCancelClicked() { reject(); }

void CZentroCfgDlg::OnSysCommand(int command) {
  // With kAboutCommand at 16, commands 16 to 31 open the box, while 15 and 32 do nothing; the
  // context menu sends 16.
  if (command >= kAboutCommand && command <= 31) {
    CAboutDlg about(this, "About Kickvox configuration", "Kickvox configuration Version 3.0");
    about.exec();
  }
}

void CZentroCfgDlg::contextMenuEvent(QContextMenuEvent* event) { ShowContextMenu(event->globalPos()); }

void CZentroCfgDlg::ShowContextMenu(const QPoint& globalPos) {
  QMenu menu(this);
  menu.addSeparator();
  bool aboutChosen = false;
  QAction* about = menu.addAction("&About Kickvox configuration...");
  // Capturing a local by reference works because exec blocks until the menu closes, and the action
  // is deleted with the menu when this method ends.
  connect(about, &QAction::triggered, this, [&aboutChosen] { aboutChosen = true; });
  menu.exec(globalPos);
  if (aboutChosen) OnSysCommand(kAboutCommand);
}
