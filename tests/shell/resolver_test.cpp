// Game file names: backslashes and any letter case reach the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/support/game_dir.h"

// Writes files under backslash names into a scratch directory, then resolves them with other
// letter cases and asks the disk whether the result exists.
TEST(Resolver, BackslashesAndCaseFindTheFile) {
  testkit::GameDir dir;
  dir.WriteText("level1\\steps.vgz", "x");
  dir.WriteText("menu\\Arrows.vgz", "y");
  for (const char* name : {"level1\\steps.vgz", "Level1\\steps.vgz", "LEVEL1\\STEPS.VGZ", "menu\\arrows.vgz"})
    EXPECT_TRUE(std::filesystem::exists(platform::ResolveGamePath(dir.path(), name))) << name;
  EXPECT_FALSE(std::filesystem::exists(platform::ResolveGamePath(dir.path(), "level1\\ball.vgz")));
  EXPECT_FALSE(std::filesystem::exists(platform::ResolveGamePath(dir.path(), "nowhere\\steps.vgz")));
}

TEST(Resolver, ExactNameWinsAndOverlongPathsAreRefused) {
  testkit::GameDir dir;
  dir.WriteText("a.vgz", "lower");
  dir.WriteText("A.vgz", "upper");
  // Both spellings exist side by side, so a match that ignores case could return either one; the
  // exact spelling must come back.
  EXPECT_EQ(platform::ResolveGamePath(dir.path(), "A.vgz"), dir.path() + "A.vgz");
  EXPECT_EQ(platform::ResolveGamePath(dir.path(), "a.vgz"), dir.path() + "a.vgz");
  // A name of 1200 characters gives the empty string, not a shortened path.
  EXPECT_EQ(platform::ResolveGamePath(dir.path(), std::string(1200, 'x')), "");
}
