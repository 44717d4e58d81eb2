// The game directory is the folder the program was started from, as the player sees it:
// a folder of links, or a link to a folder, is never swapped for the link's target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/program_path.h"

namespace fs = std::filesystem;

namespace {

class ProgramPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvprogpath.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::create_directory(root / "real");
    std::ofstream(root / "real" / "kickvox") << "#!/bin/sh\n";
    fs::permissions(root / "real" / "kickvox", fs::perms::owner_all);
    fs::create_directory_symlink(root / "real", root / "linked");  // a link to the folder
    fs::create_directory(root / "links");                          // a folder of links
    fs::create_symlink(root / "real" / "kickvox", root / "links" / "kickvox");
    oldCwd = fs::current_path();
    const char* path = std::getenv("PATH");
    const char* pwd = std::getenv("PWD");
    oldPath = path ? path : "";
    oldPwd = pwd ? pwd : "";
  }
  void TearDown() override {
    fs::current_path(oldCwd);
    ::setenv("PATH", oldPath.c_str(), 1);
    ::setenv("PWD", oldPwd.c_str(), 1);
    fs::remove_all(root);
  }
  // Enters dir the way a shell does: the working directory and $PWD as typed.
  void Enter(const fs::path& dir) {
    fs::current_path(dir);
    ::setenv("PWD", dir.c_str(), 1);
  }
  std::string Dir(const char* sub) const { return (root / sub).string() + "/"; }

  fs::path root, oldCwd;
  std::string oldPath, oldPwd;
};

TEST_F(ProgramPath, StartedByPathTheFolderIsTheOneTyped) {
  const struct {
    std::string argv0;
    std::string dir;
  } cases[] = {
      {(root / "real" / "kickvox").string(), Dir("real")},
      {(root / "linked" / "kickvox").string(), Dir("linked")},
      {(root / "links" / "kickvox").string(), Dir("links")},
      {(root / "links" / "." / ".." / "links" / "kickvox").string(), Dir("links")},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::InvokedProgramDirectory(c.argv0), c.dir) << c.argv0;
}

TEST_F(ProgramPath, RelativeStartsKeepTheLinkedWorkingDirectory) {
  Enter(root / "linked");
  EXPECT_EQ(platform::InvokedProgramDirectory("./kickvox"), Dir("linked"));
  Enter(root);
  EXPECT_EQ(platform::InvokedProgramDirectory("links/kickvox"), Dir("links"));
  // A stale $PWD (not the working directory) is not believed.
  fs::current_path(root / "links");
  ::setenv("PWD", (root / "linked").c_str(), 1);
  EXPECT_EQ(platform::InvokedProgramDirectory("./kickvox"), Dir("links"));
}

TEST_F(ProgramPath, ABareNameIsFoundOnPathAndAnUnknownOneFallsBackToTheExecutable) {
  ::setenv("PATH", ("/nonexistent:" + (root / "links").string() + ":" + (root / "real").string()).c_str(), 1);
  EXPECT_EQ(platform::InvokedProgramDirectory("kickvox"), Dir("links"));
  const std::string own = fs::canonical("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(platform::InvokedProgramDirectory("no-such-program"), own);
  EXPECT_EQ(platform::InvokedProgramDirectory(""), own);
  EXPECT_EQ(platform::InvokedProgramDirectory((root / "real" / "missing").string()), own);
}

// The installed layout beside the build tree's: sounds and helpers found from the
// program's own folder under any prefix; a folder without sounds stays the game directory.
TEST_F(ProgramPath, TheGameIsLocatedInABuildTreeOrAnInstalledTree) {
  const fs::path prefix = root / "opt" / "kv";
  fs::create_directories(prefix / "games");
  fs::create_directories(prefix / "share" / "games" / "kickvox" / "menu");
  fs::copy_file(root / "real" / "kickvox", prefix / "games" / "kickvox");
  fs::create_directory(root / "real" / "menu");  // the build tree: sounds beside the program
  fs::create_directory(root / "bare");
  fs::copy_file(root / "real" / "kickvox", root / "bare" / "kickvox");
  struct Case {
    fs::path program;
    std::string game, helpers;
  } cases[] = {
      {prefix / "games" / "kickvox", (prefix / "share/games/kickvox").string() + "/",
       (prefix / "lib/games/kickvox").string() + "/"},
      {root / "real" / "kickvox", Dir("real"), Dir("real")},
      {root / "bare" / "kickvox", Dir("bare"), Dir("bare")},
  };
  for (const Case& c : cases) {
    const platform::GameLocation where = platform::LocateGame(c.program.string());
    EXPECT_EQ(where.game, c.game) << c.program;
    EXPECT_EQ(where.helpers, c.helpers) << c.program;
  }
}

}  // namespace
