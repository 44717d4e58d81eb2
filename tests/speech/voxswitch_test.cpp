// The speech switch: which button it offers, what Enable and Disable rename and say,
// and that it closes at once when the relay is not installed.
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "speechswitch/voxswitch_dlg.h"
#include "tests/support/read_all.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_answer.h"

namespace fs = std::filesystem;
using kvtest::AnswerModals;
using kvtest::ShownBox;

namespace {

// Gives every test an empty scratch folder of its own and removes it afterwards. The dialog under
// test gets this folder as its path, and the tests set the scene purely by which of the names
// Voxlink (working) and Voxlink1 (parked) they put there.
class VoxswitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::EnsureApplication();
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/kvswitch.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    // The closing slash lets file names be built by plain concatenation, as in dir + "Voxlink".
    dir = std::string(tmpl) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }

  void Put(const char* name, const char* content) { std::ofstream(dir + name) << content; }

  std::string dir;
};

TEST_F(VoxswitchTest, OffersTheButtonThatApplies) {
  struct Case {
    bool working, parked;
    bool opens, enable, disable;
  };
  const Case cases[] = {
      {true, false, true, false, true},
      {false, true, true, true, false},
      {true, true, true, false, true},  // both names: speech counts as on
      {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so both names are cleared first; otherwise the two files of the
    // third case would still be there for the fourth, which needs neither.
    fs::remove(dir + "Voxlink");
    fs::remove(dir + "Voxlink1");
    if (c.working) Put("Voxlink", "working");
    if (c.parked) Put("Voxlink1", "parked");
    CVoxswitchDlg dlg(nullptr, dir);
    // Called directly, without showing the dialog: the result alone says whether it would open.
    ASSERT_EQ(dlg.OnInitDialog(), c.opens) << c.working << c.parked;
    if (!c.opens) continue;
    EXPECT_EQ(dlg.enableButton->isEnabled(), c.enable);
    EXPECT_EQ(dlg.disableButton->isEnabled(), c.disable);
  }
}

TEST_F(VoxswitchTest, DisableDeletesTheParkedCopyThenParksTheRelay) {
  Put("Voxlink", "working");
  Put("Voxlink1", "old parked copy");
  CVoxswitchDlg dlg(nullptr, dir);
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  // The click returns after the message box has been closed, so the checks below see the finished
  // state.
  std::vector<ShownBox> shown = AnswerModals([&] { QTest::mouseClick(dlg.disableButton, Qt::LeftButton); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Ok!");
  EXPECT_EQ(shown[0].text, "Please restart your computer to make changes active");
  EXPECT_FALSE(fs::exists(dir + "Voxlink"));
  // The content tells the two files apart: "working" shows that the relay itself was moved here
  // and the old copy is gone.
  EXPECT_EQ(kvtest::ReadAll(dir + "Voxlink1"), "working");
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(VoxswitchTest, EnableGivesTheRelayItsWorkingName) {
  Put("Voxlink1", "parked");
  CVoxswitchDlg dlg(nullptr, dir);
  ASSERT_TRUE(dlg.OnInitDialog());
  dlg.show();
  std::vector<ShownBox> shown = AnswerModals([&] { QTest::mouseClick(dlg.enableButton, Qt::LeftButton); });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Ok!");
  EXPECT_EQ(shown[0].text, "SAPI features in Kickvox have been activated");
  EXPECT_EQ(kvtest::ReadAll(dir + "Voxlink"), "parked");
  EXPECT_FALSE(fs::exists(dir + "Voxlink1"));
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(VoxswitchTest, FailedMoveAsksToRestartTheSwitch) {
  struct Case {
    const char* present;
    bool enable;
  };
  for (const Case& c : {Case{"Voxlink1", true}, Case{"Voxlink", false}}) {
    Put(c.present, "relay");
    CVoxswitchDlg dlg(nullptr, dir);
    // The file must still exist at this point, since with neither name present the dialog refuses
    // to open.
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.show();
    fs::remove(dir + c.present);  // the file goes away behind the dialog's back
    std::vector<ShownBox> shown =
        AnswerModals([&] { QTest::mouseClick(c.enable ? dlg.enableButton : dlg.disableButton, Qt::LeftButton); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error!");
    EXPECT_EQ(shown[0].text, "Please restart this programm and try again");
    EXPECT_FALSE(dlg.isVisible());
  }
}

TEST_F(VoxswitchTest, ProgramWithoutTheRelayClosesAtOnce) {
  // The copy is started from the scratch folder, so neither relay name lies beside it.
  fs::copy_file(KV_BINARY_DIR "/game/Voxswitch", dir + "Voxswitch");
  kvtest::Child program = kvtest::Spawn({dir + "Voxswitch"});
  const long start = kvtest::NowMs();
  // Stays -1 after a timeout, and a death by signal also gives -1, so the last check fails in both
  // cases.
  int code = -1;
  EXPECT_TRUE(kvtest::WaitExit(program, 5000, &code));
  kvtest::Kill(program);
  std::printf("Voxswitch with no relay ended after %ld ms\n", kvtest::NowMs() - start);
  EXPECT_EQ(code, 0);
}

}  // namespace
