// A line feed or tab pasted into a profile box is refused with its message, and
// nothing is written: it would split the profile's lines or be refused by the service.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "profiletool/profile_dialog.h"
#include "tests/support/modal_answer.h"

namespace fs = std::filesystem;

namespace {

// All rows run through one dialog on one empty temporary folder. Each row spoils a single box and
// keeps the others valid, so the message shown names the box under test, and the loop checks after
// every click that the dialog is still open and the folder still has no profile.
TEST(ProfileControlCharacters, EachNameBoxRefusesThemWithItsMessage) {
  kvtest::EnsureApplication();
  char tmpl[] = "/tmp/kvprofilectl.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/";
  CZentroCfgDlg dlg(nullptr, dir);
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  // The e-mail row holds a carriage return and a line feed together, and still exactly one message
  // is expected for the pair.
  const struct {
    const char *first, *last, *email, *message;
  } cases[] = {
      {"Blue\nSky", "Sky", "none",
       "Your first name contains a line break or a tab\nPlease note, this field can't hold control characters."},
      {"Blue", "S\tky", "none",
       "Your last name contains a line break or a tab\nPlease note, this field can't hold control characters."},
      {"Blue", "Sky", "a@b.c\r\nx",
       "Your e-mail contains a line break or a tab\nPlease note, this field can't hold control characters."},
  };
  for (const auto& c : cases) {
    dlg.firstNameBox->setText(QString::fromUtf8(c.first));
    dlg.lastNameBox->setText(QString::fromUtf8(c.last));
    dlg.emailBox->setText(QString::fromUtf8(c.email));
    dlg.loginBox->setText("sky7");
    const auto shown = kvtest::AnswerModals([&] { QTest::mouseClick(dlg.okButton, Qt::LeftButton); });
    ASSERT_EQ(shown.size(), 1u) << c.message;
    EXPECT_EQ(shown[0].caption, "Error!");
    EXPECT_EQ(shown[0].text.toStdString(), c.message);
    EXPECT_TRUE(dlg.isVisible());
    // dir already ends in a slash, so the file name is simply appended. No row may save, so a file
    // found here was written by the row just run.
    EXPECT_FALSE(fs::exists(dir + "config.dat"));
  }
  fs::remove_all(dir);
}

}  // namespace
