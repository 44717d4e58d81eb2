// The real kickvoxprofile program, typed into with xdotool on a private Xvfb: it writes
// the exact profile into the player's config folder, making the folder when needed.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;
using namespace kvtest;

namespace {

TEST(ProfileProgramTest, TypedProfileIsSavedInThePlayersConfigFolder) {
  if (!fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(EnsurePrivateDisplay());
  char tmpl[] = "/tmp/kvprofileprog.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  fs::copy_file(KV_BINARY_DIR "/game/kickvoxprofile", dir / "kickvoxprofile");

  Child program =
      Spawn({"/usr/bin/env", "XDG_CONFIG_HOME=" + (dir / "config").string(), (dir / "kickvoxprofile").string()});
  EXPECT_TRUE(
      Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kickvox  configuration$", "windowfocus", "--sync"}));
  EXPECT_TRUE(Xdotool({"type", "--delay", "5", "  Blue\tSky\tnone\tSKY7"}));
  EXPECT_TRUE(Xdotool({"key", "Return"}));  // Ok is the default button
  EXPECT_TRUE(Xdotool({"search", "--sync", "--name", "^All right!$"}));
  EXPECT_TRUE(Xdotool({"key", "Return"}));
  int code = -1;
  EXPECT_TRUE(WaitExit(program, 5000, &code));
  Kill(program);
  EXPECT_EQ(code, 0);

  std::ifstream in(dir / "config" / "kickvox" / "config.dat", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "Blue\nSky\nnone\nsky7");
  EXPECT_FALSE(fs::exists(dir / "config.dat")) << "an installed program's folder is not the player's";
  fs::remove_all(dir);
}

}  // namespace
