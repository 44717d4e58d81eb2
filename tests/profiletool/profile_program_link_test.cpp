// The real kickvoxprofile started through a link, with no XDG_CONFIG_HOME: the profile
// goes to ~/.config/kickvox/, neither beside the link nor into the folder it points to.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;
using namespace kvtest;

namespace {

// Copies the built program into one folder, starts it through a symbolic link in another, and
// fills in its window with xdotool as a player would. Afterwards it looks in three places: the
// home config folder must hold the profile, the link's folder and the target's folder must not.
TEST(ProfileProgramLinks, WithoutXdgConfigHomeTheProfileGoesToTheHomeConfigFolder) {
  if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(EnsurePrivateDisplay());
  char tmpl[] = "/tmp/kvprofilelink.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directory(root / "shared");
  fs::create_directory(root / "mine");
  fs::copy_file(KV_BINARY_DIR "/game/kickvoxprofile", root / "shared" / "kickvoxprofile");
  fs::create_symlink(root / "shared" / "kickvoxprofile", root / "mine" / "kickvoxprofile");

  // env -u removes the variable even when the test run has it set. The home folder is not created
  // here, so the program has to make the whole path itself.
  Child program = Spawn({"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "HOME=" + (root / "home").string(),
                         (root / "mine" / "kickvoxprofile").string()});
  EXPECT_TRUE(
      Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kickvox  configuration$", "windowfocus", "--sync"}));
  EXPECT_TRUE(Xdotool({"type", "--delay", "5", "Blue\tSky\tnone\tsky7"}));
  EXPECT_TRUE(Xdotool({"key", "Return"}));
  // Waiting for the success box keeps the next Return from reaching the dialog before the box is
  // up.
  EXPECT_TRUE(Xdotool({"search", "--sync", "--name", "^All right!$"}));
  EXPECT_TRUE(Xdotool({"key", "Return"}));
  // Starts at -1 so that a wait that never fills it cannot pass for a normal exit.
  int code = -1;
  EXPECT_TRUE(WaitExit(program, 5000, &code));
  Kill(program);
  EXPECT_EQ(code, 0);

  std::ifstream in(root / "home" / ".config" / "kickvox" / "config.dat", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "Blue\nSky\nnone\nsky7");
  EXPECT_FALSE(fs::exists(root / "mine" / "config.dat")) << "written beside the link";
  EXPECT_FALSE(fs::exists(root / "shared" / "config.dat")) << "written into the link target";
  fs::remove_all(root);
}

}  // namespace
