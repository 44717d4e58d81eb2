// The profile dialog: boxes filled from config.dat, each invalid field refused with its
// message and nothing written, the exact bytes written on success.
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "profiletool/profile_dialog.h"
#include "tests/support/read_all.h"
#include "tests/support/modal_answer.h"

namespace fs = std::filesystem;
using kvtest::AnswerModals;
using kvtest::ShownBox;

namespace {

// Drives CZentroCfgDlg through its real widgets, with a new temporary folder for each test. Open
// builds and shows the dialog, Fill sets the four boxes, and ClickOk presses Ok while AnswerModals
// collects the message boxes that come up. The tests then compare those boxes, the dialog's state
// and the bytes of config.dat. OnInitDialog runs before the dialog is shown, and its result says
// whether the tool can go on.
void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ProfileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::EnsureApplication();
    char tmpl[] = "/tmp/kvprofile.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }

  // The check on OnInitDialog is an EXPECT because a gtest ASSERT returns without a value and
  // cannot stand in a function that returns one. show() does not block as exec() would, so the
  // test keeps control and can work the widgets.
  std::unique_ptr<CZentroCfgDlg> Open() {
    auto dlg = std::make_unique<CZentroCfgDlg>(nullptr, dir);
    EXPECT_TRUE(dlg->OnInitDialog());
    dlg->show();
    return dlg;
  }

  // setText puts the text in without asking an input validator, so a test can place a login such
  // as "a-b" that the check behind Ok must refuse.
  void Fill(CZentroCfgDlg& dlg, const char* first, const char* last, const char* email, const char* login) {
    dlg.firstNameBox->setText(QString::fromUtf8(first));
    dlg.lastNameBox->setText(QString::fromUtf8(last));
    dlg.emailBox->setText(QString::fromUtf8(email));
    dlg.loginBox->setText(QString::fromUtf8(login));
  }

  std::vector<ShownBox> ClickOk(CZentroCfgDlg& dlg) {
    return AnswerModals([&] { QTest::mouseClick(dlg.okButton, Qt::LeftButton); });
  }

  // Ends in a slash: tests append file names directly, and the dialog is given it in the same
  // form.
  std::string dir;
};

TEST_F(ProfileDialogTest, FillsTheBoxesFromTheProfile) {
  struct Case {
    const char* file;  // nullptr: no profile
    const char* first;
    const char* last;
    const char* email;
    const char* login;
  };
  const Case cases[] = {
      {"Blue\nSky\nnone\nsky7", "Blue", "Sky", "none", "sky7"},
      {nullptr, "", "", "", ""},
      // One-character lines and a two-character login are shown empty.
      {"B\nSky\nn\nab", "", "Sky", "", ""},
      {"Zoë\nMüller\nz@m.de\nabc", "Zoë", "Müller", "z@m.de", "abc"},
  };
  for (const Case& c : cases) {
    // The file of the previous row has to go first, or the row without a profile would read that
    // one.
    fs::remove(dir + "config.dat");
    if (c.file) Write(dir + "config.dat", c.file);
    auto dlg = Open();
    EXPECT_EQ(dlg->firstNameBox->text(), QString::fromUtf8(c.first)) << (c.file ? c.file : "none");
    EXPECT_EQ(dlg->lastNameBox->text(), QString::fromUtf8(c.last));
    EXPECT_EQ(dlg->emailBox->text(), QString::fromUtf8(c.email));
    EXPECT_EQ(dlg->loginBox->text(), QString::fromUtf8(c.login));
  }
}

TEST_F(ProfileDialogTest, RefusesEachInvalidFieldWithItsMessage) {
  // One character over the limit; the saving test uses 99 and must succeed, so the two tests
  // together fix the boundary from both sides.
  const std::string longName(100, 'a');
  std::string longEmail;
  // The limit counts UTF-8 bytes, although the message speaks of characters: each é takes two
  // bytes, so 50 letters make 100 and are refused.
  for (int i = 0; i < 50; ++i) longEmail += "é";  // 50 letters, 100 bytes
  const char* loginMessage =
      "You must tape your login by using numbers or letters only\nPlease note, this field can't be blank.";
  struct Case {
    std::string first, last, email, login;
    const char* message;
  };
  const Case cases[] = {
      {"", "Sky", "none", "sky7", "You forgot to tape your first name"},
      {"   ", "", "", "", "You forgot to tape your first name"},  // the first failing check only
      {"Blue", " \t ", "none", "sky7", "You forgot to tape your last name"},
      {"Blue", "Sky", "", "sky7", "You forgot to tape your e-mail"},
      {"Blue", "Sky", "none", "", loginMessage},
      {"Blue", "Sky", "none", "a-b", loginMessage},
      {"Blue", "Sky", "none", "a b", loginMessage},
      {"Blue", "Sky", "none", "zoé", loginMessage},
      {longName, "Sky", "none", "sky7",
       "Your first name is too long\nPlease note, this field can't be longer than 99 characters."},
      {"Blue", longName, "none", "sky7",
       "Your last name is too long\nPlease note, this field can't be longer than 99 characters."},
      {"Blue", "Sky", longEmail, "sky7",
       "Your e-mail is too long\nPlease note, this field can't be longer than 99 characters."},
  };
  // One dialog serves all rows. That works because Fill overwrites all four boxes each time, so
  // nothing of an earlier row is left to decide a later one.
  auto dlg = Open();
  for (const Case& c : cases) {
    Fill(*dlg, c.first.c_str(), c.last.c_str(), c.email.c_str(), c.login.c_str());
    std::vector<ShownBox> shown = ClickOk(*dlg);
    ASSERT_EQ(shown.size(), 1u) << c.message;
    EXPECT_EQ(shown[0].caption, "Error!");
    EXPECT_EQ(shown[0].text.toStdString(), c.message);
    EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
    EXPECT_EQ(dlg->loginBox->text(), QString::fromStdString(c.login)) << "the boxes keep their text";
    EXPECT_FALSE(fs::exists(dir + "config.dat"));
  }
}

TEST_F(ProfileDialogTest, SavesTheExactBytesAndCloses) {
  struct Case {
    std::string first, last, email, login, bytes;
  };
  const std::string longest(99, 'x');
  // The first row shows that blanks around a value are trimmed. The second saves one-character
  // names, which the dialog would show as empty when it next loads them.
  const Case cases[] = {
      {"  Blue ", "Sky", "none", "sky7", "Blue\nSky\nnone\nsky7"},
      {"B", "S", "e", "123456", "B\nS\ne\n123456"},
      {longest, longest, longest, "a", longest + "\n" + longest + "\n" + longest + "\na"},
  };
  for (const Case& c : cases) {
    // From the second row on, the dialog opens over the file saved before it. The second row
    // writes 12 bytes over the first row's 18, so a save that did not cut the old file short would
    // leave a tail and fail the comparison.
    auto dlg = Open();
    Fill(*dlg, c.first.c_str(), c.last.c_str(), c.email.c_str(), c.login.c_str());
    std::vector<ShownBox> shown = ClickOk(*dlg);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "All right!");
    EXPECT_EQ(shown[0].text, "Your data was saved successfully");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(kvtest::ReadAll(dir + "config.dat"), c.bytes);
  }
  // The file left is that of the last row: three lines of 99 bytes, a one-letter login and three
  // line feeds, 301 bytes in all. No line feed follows the login.
  EXPECT_EQ(kvtest::ReadAll(dir + "config.dat").size(), 3 * 99 + 1 + 3u);
}

TEST_F(ProfileDialogTest, UnwritableDirectoryKeepsTheDialogOpen) {
  // The folder is never created, so opening the file fails even for root, whom permission bits
  // would not stop. Initialisation must still succeed; the trouble shows only on saving.
  auto dlg = std::make_unique<CZentroCfgDlg>(nullptr, dir + "missing/");
  ASSERT_TRUE(dlg->OnInitDialog());
  dlg->show();
  Fill(*dlg, "Blue", "Sky", "none", "sky7");
  std::vector<ShownBox> shown = ClickOk(*dlg);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Error!");
  EXPECT_EQ(shown[0].text, "Can't create file for data");
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(ProfileDialogTest, UnknownProgramDirectoryEndsTheTool) {
  CZentroCfgDlg dlg(nullptr, "");
  // Starts as true so that the false expected below can only come from OnInitDialog. The call runs
  // inside AnswerModals because the error box comes up during initialisation, before the dialog is
  // shown.
  bool open = true;
  std::vector<ShownBox> shown = AnswerModals([&] { open = dlg.OnInitDialog(); });
  EXPECT_FALSE(open);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Error!");
  EXPECT_EQ(shown[0].text, "Can't open the program");
}

TEST_F(ProfileDialogTest, LoginBoxLowersCapitalsAndTakesSixCharacters) {
  auto dlg = Open();
  dlg->loginBox->setFocus();
  // Real key strokes are sent here, since setText would pass by the handling of typed input. Of
  // the eight keys the first six stay, in lower case, and C and D are dropped.
  QTest::keyClicks(dlg->loginBox, "SKY7ABCD");
  EXPECT_EQ(dlg->loginBox->text(), "sky7ab");
}

TEST_F(ProfileDialogTest, CancelAndEscapeCloseWithoutSaving) {
  Write(dir + "config.dat", "Blue\nSky\nnone\nsky7");
  for (bool escape : {false, true}) {
    auto dlg = Open();
    Fill(*dlg, "Red", "Sun", "x", "red1");
    // The key goes to a text box, not to the dialog. QLineEdit leaves Escape unhandled, so it
    // travels up to the dialog, which rejects.
    if (escape) QTest::keyClick(dlg->firstNameBox, Qt::Key_Escape);
    else QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
    // The boxes held other, valid data when the dialog closed, so unchanged bytes prove that
    // closing this way does not save.
    EXPECT_EQ(kvtest::ReadAll(dir + "config.dat"), "Blue\nSky\nnone\nsky7");
  }
}

TEST_F(ProfileDialogTest, ScreenReaderHearsEachBoxByItsLabel) {
  auto dlg = Open();
  EXPECT_EQ(dlg->windowTitle(), "Kickvox  configuration");
  const std::pair<QLineEdit*, const char*> boxes[] = {{dlg->firstNameBox, "First name"},
                                                      {dlg->lastNameBox, "Last name"},
                                                      {dlg->emailBox, "E-mail"},
                                                      {dlg->loginBox, "Login"}};
  for (const auto& [box, label] : boxes) {
    // The accessible name is what assistive software reads out for a box. The query may return
    // null, hence the ASSERT before it is used.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), label);
  }
}

TEST_F(ProfileDialogTest, ContextMenuOpensTheAboutBox) {
  auto dlg = Open();
  // The Menu key and a right click both open the menu that holds the About entry.
  for (QContextMenuEvent::Reason reason : {QContextMenuEvent::Keyboard, QContextMenuEvent::Mouse}) {
    // sendEvent returns only once the dialog's handler has finished, so whatever is to happen
    // while the menu is open must be arranged before this runs.
    auto open = [&] {
      QContextMenuEvent event(reason, QPoint(10, 10), dlg->mapToGlobal(QPoint(10, 10)));
      QApplication::sendEvent(dlg.get(), &event);
    };
    std::vector<ShownBox> shown = AnswerModals([&] {
      // Armed before open() so that it can fire while the menu is up. If no popup is active after
      // 50 ms it does nothing, and the count of boxes below then fails the test.
      QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
          ASSERT_EQ(menu->actions().size(), 2);
          EXPECT_TRUE(menu->actions()[0]->isSeparator());
          EXPECT_EQ(menu->actions()[1]->text(), "&About Kickvox configuration...");
          menu->actions()[1]->trigger();
          // Triggering an action from code does not close its menu as a click would, so the menu
          // is closed by hand.
          menu->close();
        }
      });
      open();
    });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "About Kickvox configuration");
    EXPECT_EQ(shown[0].text, "Kickvox configuration Version 3.0");
  }
}

}  // namespace
