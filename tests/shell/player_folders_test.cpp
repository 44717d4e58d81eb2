// The player's files in his own folders: where start-up reads and writes them, how the
// files of an earlier build's game directory are taken over, and the player's own
// speech switch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "game/shell/game_state.h"
#include "game/shell/player_files.h"
#include "game/speech/relay.h"
#include "platform/player_folders.h"
#include "platform/trace.h"
#include "tests/support/game_dir.h"
#include "tests/support/read_all.h"
#include "tools/sim/driver.h"

namespace fs = std::filesystem;

namespace {

using testkit::GameDir;

// Runs the take-over of old files, a simulated start-up, the search for the player's folders and
// the start of the relay, each on folders built for the test, and checks what is left on disk or
// reported. The folders come from GameDir, whose path ends in a slash, so file names are appended
// directly. The later tests also change process-wide state, namely environment variables, the game
// state and the trace sink, and the variables and the sink are put back before the test ends.
std::string Read(const std::string& path) { return kvtest::ReadAll(path); }

void Put(const std::string& path, const std::string& text) {
  // An ofstream does not create missing folders, so the parents come first.
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Three folders as an installed game and its player have them.
struct Folders {
  // Each is a separate directory, so a file found in one cannot have been read from or written to
  // another by accident.
  GameDir game, config, data;
};

TEST(TakeOver, OldFilesMoveToThePlayersFoldersWithoutReplacingNewerOnes) {
  struct Case {
    const char* what;
    bool newProfile;  // the config folder already holds a profile
    bool newRecord;   // the data folder already holds from/bob.dat
    // Fresh folders give 4: config.dat, settings.ini, game.dat and from/ as one. With a newer
    // profile and record it is 3: settings.ini, game.dat and ann.dat, while the old config.dat and
    // bob.dat stay behind.
    int taken;        // the folder from/ moves whole, or record by record
  };
  for (const Case c : {Case{"fresh folders", false, false, 4}, Case{"a newer profile and record", true, true, 3}}) {
    Folders f;
    f.game.WriteText("config.dat", "Old\nName\nnone\nold1");
    f.game.WriteText("settings.ini", "installationId = abc\n");
    f.game.WriteText("game.dat", "saved");
    f.game.WriteText("from\\ann.dat", "ann's record");
    f.game.WriteText("from\\bob.dat", "bob's old record");
    if (c.newProfile) f.config.WriteText("config.dat", "New\nName\nnone\nnew1");
    if (c.newRecord) f.data.WriteText("from\\bob.dat", "bob's new record");

    const int taken = TakeOverOldFiles(f.game.path(), f.config.path(), f.data.path());

    EXPECT_EQ(Read(f.config.path() + "config.dat"), c.newProfile ? "New\nName\nnone\nnew1" : "Old\nName\nnone\nold1")
        << c.what;
    EXPECT_EQ(fs::exists(f.game.path() + "config.dat"), c.newProfile) << c.what << ": kept unless taken over";
    EXPECT_EQ(Read(f.config.path() + "settings.ini"), "installationId = abc\n") << c.what;
    EXPECT_EQ(Read(f.data.path() + "game.dat"), "saved") << c.what;
    EXPECT_EQ(Read(f.data.path() + "from/ann.dat"), "ann's record") << c.what;
    EXPECT_EQ(Read(f.data.path() + "from/bob.dat"), c.newRecord ? "bob's new record" : "bob's old record") << c.what;
    EXPECT_EQ(fs::exists(f.game.path() + "from/bob.dat"), c.newRecord) << c.what << ": never lost";
    EXPECT_FALSE(fs::exists(f.game.path() + "settings.ini")) << c.what;
    EXPECT_EQ(taken, c.taken) << c.what;
    // A second run must count nothing, even in the case where two old files still lie in the game
    // folder because newer ones stand in their way.
    EXPECT_EQ(TakeOverOldFiles(f.game.path(), f.config.path(), f.data.path()), 0) << c.what << ": said once";
  }
}

TEST(TakeOver, OddOldFilesNeverHoldStartUpAndOneFolderTakesNothing) {
  Folders f;
  // Opening a FIFO for reading waits for a writer, so a take-over that copied the contents would
  // hang here.
  ASSERT_EQ(::mkfifo((f.game.path() + "config.dat").c_str(), 0600), 0);
  f.game.WriteText("Game.dat", "saved");  // an old name in another letter case
  // The two are the FIFO and Game.dat, which arrives under its lower-case name.
  EXPECT_EQ(TakeOverOldFiles(f.game.path(), f.config.path(), f.data.path()), 2);
  EXPECT_TRUE(fs::is_fifo(f.config.path() + "config.dat")) << "moved as it is, never opened";
  EXPECT_EQ(Read(f.data.path() + "game.dat"), "saved");

  GameDir same;
  same.WriteText("config.dat", "A\nB\nnone\nab");
  // With one folder in all three roles, source and target are the same file, which must stay and
  // not be counted.
  EXPECT_EQ(TakeOverOldFiles(same.path(), same.path(), same.path()), 0);
  EXPECT_TRUE(fs::exists(same.path() + "config.dat"));
}

// The driver with folders of its own: the profile is read from the config folder, the
// settings are written there, an old saved game goes to the data folder.
TEST(PlayerFolders, StartUpReadsAndWritesOnlyThePlayersFolders) {
  Folders f;
  f.game.WriteStartupFiles();
  // Without this file in the game folder, the login checked below can come only from the config
  // folder, where ann1 is the profile's fourth line.
  f.game.Remove("config.dat");
  f.config.WriteText("config.dat", "Ann\nAdams\nnone\nann1");
  f.game.WriteText("game.dat", "old save");
  SimOptions options;
  options.dir = f.game.path();
  options.configDir = f.config.path();
  options.dataDir = f.data.path();
  options.noRender = true;
  std::istringstream script("tick 2\ndump\n");
  std::ostringstream out, err;
  ASSERT_EQ(RunSim(options, script, out, err), 0);
  EXPECT_NE(out.str().find("\"playerLogin\":\"ann1\""), std::string::npos);
  EXPECT_TRUE(fs::exists(f.config.path() + "settings.ini")) << "written with defaults in the config folder";
  EXPECT_FALSE(fs::exists(f.game.path() + "settings.ini")) << "the game directory is read-only";
  EXPECT_EQ(Read(f.data.path() + "game.dat"), "old save");
  EXPECT_FALSE(fs::exists(f.game.path() + "game.dat"));
}

TEST(PlayerFolders, UnsetOrRelativeXdgVariablesTakeTheirDefaults) {
  struct Case {
    const char* config;  // nullptr: unset
    const char* runtime;
    std::string wantConfig, wantRuntime;
  };
  GameDir home, run;
  // The trailing slash is dropped because the expected paths below add their own.
  const std::string h = home.path().substr(0, home.path().size() - 1);
  // A relative config path counts as unset, and so does an empty runtime path. A runtime folder
  // that does not exist falls back to the cache folder. The third row also shows that a path
  // already ending in a slash does not get a second one.
  const Case cases[] = {
      {nullptr, nullptr, h + "/.config/kickvox/", h + "/.cache/kickvox/"},
      {"relative/dir", "", h + "/.config/kickvox/", h + "/.cache/kickvox/"},
      {"/elsewhere/conf", run.path().c_str(), "/elsewhere/conf/kickvox/", run.path() + "kickvox/"},
      {"/elsewhere/conf", "/no/such/runtime", "/elsewhere/conf/kickvox/", h + "/.cache/kickvox/"},
  };
  const char* saved[] = {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (const char* name : saved) {
    // The value is copied because setenv may invalidate the pointer from getenv. An empty optional
    // records that the variable was unset, which differs from set but empty.
    const char* v = std::getenv(name);
    before.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  ::setenv("HOME", h.c_str(), 1);
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("XDG_DATA_HOME");
  for (const Case& c : cases) {
    c.config ? ::setenv("XDG_CONFIG_HOME", c.config, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.runtime ? ::setenv("XDG_RUNTIME_DIR", c.runtime, 1) : ::unsetenv("XDG_RUNTIME_DIR");
    const platform::PlayerFolders p = platform::FindPlayerFolders();
    EXPECT_EQ(p.config, c.wantConfig) << (c.config ? c.config : "unset");
    EXPECT_EQ(p.data, h + "/.local/share/kickvox/");
    EXPECT_EQ(p.runtime, c.wantRuntime) << (c.runtime ? c.runtime : "unset");
  }
  // The loop above uses EXPECT and not ASSERT, so a failed comparison still reaches this line and
  // the environment is restored.
  for (const auto& [name, value] : before) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  EXPECT_TRUE(platform::MakeFolders(home.path() + "a/b/c/"));
  EXPECT_TRUE(fs::is_directory(home.path() + "a/b/c"));
  Put(home.path() + "file", "x");
  EXPECT_FALSE(platform::MakeFolders(home.path() + "file/d/")) << "a file in the way";
}

// Speech switched off by the player alone: the relay's program is there, yet not started.
TEST(PlayerFolders, ThePlayersOwnSpeechSwitchKeepsTheRelayFromStarting) {
  Folders f;
  Put(f.game.path() + "Voxlink", "#!/bin/sh\nexit 0\n");
  // A file written through a stream is not executable, and the relay must be startable for the
  // speech-off case to prove anything.
  ASSERT_EQ(::chmod((f.game.path() + "Voxlink").c_str(), 0755), 0);
  // The order matters: the switch file stays in the config folder once written, so the run with
  // speech on has to come first.
  for (const bool off : {false, true}) {
    if (off) f.config.WriteText(platform::kSpeechOffFileName, "off");
    ResetGameState();
    game.helperDir = f.game.path();
    game.configDir = f.config.path();
    std::vector<testkit::TraceLine> lines;
    platform::TraceSetSink([&](const std::string& line) { lines.push_back(testkit::ParseTraceLine(line)); });
    RelayStart();
    // The sink holds a reference to lines, so it is removed before lines goes out of scope.
    platform::TraceSetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ev, "relay_launch");
    EXPECT_EQ(lines[0].Int("ok"), off ? 0 : 1) << (off ? "switched off for this player" : "speech on");
  }
}

}  // namespace
