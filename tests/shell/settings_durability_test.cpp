// settings.ini under faults: a kill during the rewrite, files that cannot be read or
// parsed, refused values, and the temporaries a killed program leaves behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "game/shell/settings.h"
#include "tests/support/game_dir.h"
#include "tests/support/read_all.h"

namespace {

using testkit::GameDir;

// Plants a settings.ini in a fresh directory, runs SettingsLoad on it, and compares the file, the
// captured stderr and GameSettings() with what was planted. A file that cannot be used, or that
// holds refused values, must stay byte for byte the same, while one that only lacks keys may be
// added to at its end. The last test runs the load in a forked child and kills it after random
// delays. kId is the planted identity by which a kept installation is recognised.
constexpr const char* kId = "0123456789abcdef01234567";

// The text of a regular file; "" for anything else (reading a FIFO would wait).
std::string Text(const std::string& path) {
  // lstat describes the entry itself without opening it, so the folder and FIFO cases compare as
  // empty text before and after.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return kvtest::ReadAll(path);
}

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(SettingsFile, WhatCannotBeReadOrParsedIsLeftAloneAndTheDefaultsHold) {
  const struct {
    const char* what;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a line without '='",
       [](const std::string& p) { Put(p, std::string("installationId = ") + kId + "\nhrtf 0\n"); }},
      {"a NUL byte",
       [](const std::string& p) {
         // The NUL is added as a one-character string; written inside the literal it would end the
         // C string there and not reach the file.
         Put(p, std::string("installationId = ") + kId + "\nhrtf = 0\n" + std::string(1, '\0'));
       }},
      {"too large",
       [](const std::string& p) { Put(p, std::string("installationId = ") + kId + "\n" + std::string(70000, '#')); }},
  };
  for (const auto& c : cases) {
    GameDir dir;
    const std::string path = dir.path() + kSettingsFileName;
    c.make(path);
    // The inode is compared as well as the text, because a new file with the same content renamed
    // over the old one would pass a comparison of text alone.
    struct stat before;
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const std::string text = Text(path);
    testing::internal::CaptureStderr();
    SettingsLoad(dir.path());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("leaving the file as it is"), std::string::npos) << c.what << ": " << said;
    struct stat after;
    ASSERT_EQ(::lstat(path.c_str(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": not replaced";
    EXPECT_EQ(Text(path), text) << c.what;
    EXPECT_TRUE(GameSettings().installationId.empty()) << c.what << ": no throwaway identity";
    // The file with the NUL byte says hrtf = 0 ahead of the bad byte, so true here shows that a
    // rejected file is rejected whole, including the good lines before the fault.
    EXPECT_TRUE(GameSettings().hrtf) << c.what;
    EXPECT_EQ(GameSettings().serviceUrl, "http://127.0.0.1:8457") << c.what;
  }
}

TEST(SettingsFile, MissingKeysAreAddedAfterThePlayersOwnLines) {
  GameDir dir;
  // The last line has no newline, so the rewrite must end it before adding keys; otherwise the
  // first added key would run on from "; end" and be lost in that line.
  const std::string mine = std::string("# my own note\ncolour = blue\nhrtf = 0\ninstallationId = ") + kId + "\n; end";
  dir.WriteText(kSettingsFileName, mine);
  SettingsLoad(dir.path());
  const std::string written = kvtest::ReadAll(dir.path() + kSettingsFileName);
  EXPECT_EQ(written.rfind(mine + "\n", 0), 0u) << written;
  for (const char* line : {"serviceUrl = http://127.0.0.1:8457\n", "scoreKey = kvx917\n", "peerPortBase = 2300\n",
                           "listenAddress = 0.0.0.0\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line;
  // hrtf is already set to 0, so its default line must not be added beside it.
  EXPECT_EQ(written.find("hrtf = 1"), std::string::npos);
  EXPECT_EQ(GameSettings().installationId, kId);
  EXPECT_FALSE(GameSettings().hrtf);
  bool complete = false;
  (void)SettingsParse(written, complete);
  EXPECT_TRUE(complete);
}

TEST(SettingsFile, RefusedValuesAreReportedAndTheFileIsKept) {
  const struct {
    const char* line;
    // Text that must appear on stderr: the refused line itself or, for a level out of range, the
    // line with its bounds and the value used, as when -30 becomes -20.
    const char* reported;
  } cases[] = {
      {"peerPortBase = 23x0", "peerPortBase = 23x0"},
      {"peerPortBase = 70000", "peerPortBase = 70000"},
      {"hrtf = maybe", "hrtf = maybe"},
      {"outputLimiter = sometimes", "outputLimiter = sometimes"},
      {"scoreKey = toolongkey", "scoreKey = toolongkey"},
      {"serviceUrl = ftp://x", "serviceUrl = ftp://x"},
      {"serviceUrl = http://", "serviceUrl = http://"},
      {"speechLevel = loud", "speechLevel = loud"},
      {"gameLevel = nan", "gameLevel = nan"},
      {"crowdLevel = -inf", "crowdLevel = -inf"},
      {"musicLevel = 3 dB", "musicLevel = 3 dB"},
      {"speechLevel = -30", "speechLevel = -30 is beyond -20 to +6 dB; -20 is used"},
      {"crowdLevel = 7", "crowdLevel = 7 is beyond -40 to +6 dB; 6 is used"},
  };
  // The base gives a good value for each key that the cases refuse, so the line appended to it is
  // a second entry for its key, and the file has no gap for the load to fill.
  const std::string base = std::string("serviceUrl = http://a:1\ninstallationId = ") + kId +
                           "\nscoreKey = abcdef\npeerPortBase = 4000\nlistenAddress = 127.0.0.2\nhrtf = 0\n"
                           "outputLimiter = 1\n"
                           "speechLevel = 0\ngameLevel = 0\ncrowdLevel = 0\nmusicLevel = 0\n";
  for (const auto& c : cases) {
    GameDir dir;
    const std::string text = base + c.line + "\n";
    dir.WriteText(kSettingsFileName, text);
    testing::internal::CaptureStderr();
    SettingsLoad(dir.path());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.reported), std::string::npos) << c.line << ": " << said;
    EXPECT_EQ(kvtest::ReadAll(dir.path() + kSettingsFileName), text) << c.line;
    EXPECT_EQ(GameSettings().installationId, kId) << c.line;
  }
}

// A kill at any moment of the rewrite leaves the old file or the new one: never an empty
// file, never a new installationId.
TEST(SettingsFile, AKillDuringTheRewriteNeverLosesTheInstallation) {
  GameDir dir;
  const std::string path = dir.path() + kSettingsFileName;
  // Lacks serviceUrl and other keys, so a load has a rewrite to do and the kill has something to
  // interrupt.
  const std::string incomplete = std::string("# mine\ninstallationId = ") + kId + "\nhrtf = 0\n";
  // The fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // scheduling.
  std::mt19937 random(15);
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0, rewritten = 0;
  // Bounded by both a count and a few seconds of wall time (a bound, not an assertion).
  while (rounds < 400 && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
    ++rounds;
    // Starts each round from the incomplete file again; after a finished rewrite the next child
    // would find no keys to add.
    Put(path, incomplete);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so it neither runs the static destructors nor flushes the output
    // buffers it inherited from the test process.
    if (child == 0) {
      SettingsLoad(dir.path());
      ::_exit(0);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 8000)(random));
    ::kill(child, SIGKILL);
    // waitpid returns once the child is gone, so nothing is still writing when the file is read.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = kvtest::ReadAll(path);
    ASSERT_FALSE(now.empty()) << "round " << rounds;
    // Keys are added after the existing text, so the old file and the new one both begin with it;
    // a file cut short inside those lines fails here.
    ASSERT_EQ(now.rfind(incomplete, 0), 0u) << "round " << rounds << ":\n" << now;
    bool complete = false;
    const Settings s = SettingsParse(now, complete);
    ASSERT_EQ(s.installationId, kId) << "round " << rounds;
    // A complete file means that the rewrite had finished before the kill; an incomplete one is
    // the old file, which is just as good a result.
    rewritten += complete ? 1 : 0;
    // What the kill left behind goes at the next start; here the folder is tidied by hand.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename() != kSettingsFileName) std::filesystem::remove(e.path());
  }
  // For the log: how many kills came too late to land inside the rewrite.
  std::printf("%d kills, %d after the rewrite\n", rounds, rewritten);
}

}  // namespace
