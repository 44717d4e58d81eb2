// Files that are not what they should be (a FIFO, a folder, a sparse terabyte, a wave
// at a rate no sound card plays): the game never hangs or crashes on them, and the
// failure the player meets is the one for an unreadable file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "game/shell/game_state.h"
#include "tests/support/game_dir.h"

namespace {

using testkit::GameDir;
using testkit::SimResult;

enum class Odd { Fifo, Folder, Terabyte };

const char* Name(Odd k) {
  switch (k) {
    case Odd::Fifo: return "FIFO";
    case Odd::Folder: return "folder";
    default: return "sparse terabyte";
  }
}

// Replaces the file by the odd kind of entry.
void MakeOdd(const GameDir& dir, const std::string& relative, Odd kind) {
  const std::string path = dir.path() + relative;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  switch (kind) {
    case Odd::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Odd::Folder: ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); break;
    case Odd::Terabyte: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
      ::close(fd);
      break;
    }
  }
}

bool StillOdd(const std::string& path, Odd kind) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  switch (kind) {
    case Odd::Fifo: return S_ISFIFO(st.st_mode);
    case Odd::Folder: return S_ISDIR(st.st_mode);
    default: return S_ISREG(st.st_mode) && st.st_size == (off_t{1} << 40);
  }
}

bool Announced(const SimResult& r, const char* text) {
  for (const testkit::TraceLine& l : r.Events("msgbox"))
    if (l.Str("text") == text) return true;
  return false;
}

// The last sounds heard, in order.
std::vector<std::string> LastHeard(const SimResult& r, std::size_t n) {
  std::vector<std::string> heard;
  for (const testkit::TraceLine& l : r.lines)
    if (l.ev == "play" || l.ev == "playwait") heard.push_back(l.Str("name"));
  if (heard.size() > n) heard.erase(heard.begin(), heard.end() - static_cast<std::ptrdiff_t>(n));
  return heard;
}

using Check = std::function<void(const SimResult&, const std::string& what)>;

void PromptAndEnd(const SimResult& r, const std::string& what) {
  EXPECT_TRUE(r.Has("wave", "game\\say_config_first.wav")) << what;
  EXPECT_EQ(r.Events("msgbox").size(), 1u) << what;
  EXPECT_TRUE(r.Has("exit")) << what;
}
void ProfileUnreadable(const SimResult& r, const std::string& what) {
  EXPECT_TRUE(Announced(r,
                        "Your profile could not be read. Run kickvoxprofile (Kickvox profile in your menu) to "
                        "enter it again."))
      << what;
  EXPECT_TRUE(r.Has("exit")) << what;
}
void SoundsMissing(const SimResult& r, const std::string& what) {
  EXPECT_EQ(r.Events("msgbox").size(), 1u) << what;
  EXPECT_TRUE(r.Events("msgbox")[0].Str("text").starts_with("Some of the game's sounds could not be loaded from "))
      << what;
  EXPECT_TRUE(r.Has("exit")) << what;
}
void StartsOnTheDefaults(const SimResult& r, const std::string& what) {
  EXPECT_FALSE(r.Has("msgbox")) << what;
  EXPECT_EQ(r.LastState().Int("screen"), SCREEN_INTRO) << what;
}
void CannotLoadTheGame(const SimResult& r, const std::string& what) {
  EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU) << what;
  EXPECT_EQ(LastHeard(r, 3),
            (std::vector<std::string>{"menu\\load_game.vgz", "menu\\cant_load_game.vgz", "menu\\load_game.vgz"}))
      << what;
}

// The start-up prompt as a plain wave at this rate, with no profile so that it plays.
std::function<void(const GameDir&)> PromptAtRate(int rate) {
  return [rate](const GameDir& dir) {
    dir.Remove("config.dat");
    dir.WriteFile("game\\say_config_first.wav",
                  testkit::MakeWav(rate, 1, std::vector<int16_t>(static_cast<std::size_t>(rate / 20 + 1), 0)));
  };
}

TEST(OddFiles, EveryReaderRefusesWhatIsNotARegularFileOfItsSize) {
  // A reader that waits on a FIFO would hang here: the alarm ends the run instead.
  ::alarm(180);
  const char* const loadGame = "key Ctrl\ntick 4\nkey Down\nkey Enter\ntick 4\ndump\n";
  struct Case {
    std::string what;
    std::string file;  // the odd entry, left as it was ("" for the wave cases)
    Odd kind;
    std::function<void(const GameDir&)> make;  // set up instead of an odd entry
    const char* script;
    Check check;
  };
  std::vector<Case> cases = {
      {"", "config.dat", Odd::Fifo, {}, "tick 10\n", PromptAndEnd},
      {"", "config.dat", Odd::Folder, {}, "tick 10\n", PromptAndEnd},
      // A terabyte of zeros gives twelve bytes to the first read, but the second refuses it.
      {"", "config.dat", Odd::Terabyte, {}, "tick 10\n", ProfileUnreadable},
      {"", "settings.ini", Odd::Fifo, {}, "tick 2\ndump\n", StartsOnTheDefaults},
      {"", "settings.ini", Odd::Folder, {}, "tick 2\ndump\n", StartsOnTheDefaults},
      {"", "settings.ini", Odd::Terabyte, {}, "tick 2\ndump\n", StartsOnTheDefaults},
      {"", "game.dat", Odd::Fifo, {}, loadGame, CannotLoadTheGame},
      {"", "game.dat", Odd::Folder, {}, loadGame, CannotLoadTheGame},
      {"", "game.dat", Odd::Terabyte, {}, loadGame, CannotLoadTheGame},
      {"", "menu/start_game.vgz", Odd::Fifo, {}, "tick 2\n", SoundsMissing},
      {"", "menu/start_game.vgz", Odd::Folder, {}, "tick 2\n", SoundsMissing},
      {"", "menu/start_game.vgz", Odd::Terabyte, {}, "tick 2\n", SoundsMissing},
  };
  for (Case& c : cases) c.what = c.file + " as a " + Name(c.kind);
  // Plain waves: rates outside what a sound card plays are unreadable (a rate of 1 would be
  // hours of silence); the ends of the range play.
  const auto unplayed = [](const SimResult& r, const std::string& what) {
    EXPECT_FALSE(r.Has("wave")) << what;
    EXPECT_TRUE(r.Has("exit")) << what;
  };
  for (int rate : {1, 7999, 192001})
    cases.push_back(
        {"a wave at " + std::to_string(rate) + " Hz", "", Odd::Fifo, PromptAtRate(rate), "tick 10\n", unplayed});
  for (int rate : {8000, 192000})
    cases.push_back(
        {"a wave at " + std::to_string(rate) + " Hz", "", Odd::Fifo, PromptAtRate(rate), "tick 10\n", PromptAndEnd});

  for (const Case& c : cases) {
    GameDir dir;
    dir.WriteStartupFiles();
    dir.WriteSound("menu\\bgrn.vgz", 100);
    if (c.make) c.make(dir);
    else MakeOdd(dir, c.file, c.kind);
    const SimResult r = testkit::RunScript(dir.path(), c.script);
    EXPECT_EQ(r.status, 0) << c.what;
    c.check(r, c.what);
    if (!c.make) {
      EXPECT_TRUE(StillOdd(dir.path() + c.file, c.kind)) << c.what << ": left as it was";
    }
  }
  ::alarm(0);
}

}  // namespace

namespace {

// A kill during F2 or a settings rewrite leaves "name.XXXXXX" behind: the next start
// removes those of our own names and nothing else.
TEST(OddFiles, StartUpRemovesTheTemporariesOfAKilledSave) {
  GameDir dir;
  dir.WriteStartupFiles();
  const std::vector<std::string> stale = {"game.dat.a1B2c3", "settings.ini.Zz9xQ0", "config.dat.000aaa",
                                          "GAME.DAT.qwerty"};
  const std::vector<std::string> kept = {"game.dat.bak", "game.dat.1234567", "game.datXabcdef", "notes.txt.abcdef"};
  for (const auto& name : stale) dir.WriteText(name, "half");
  for (const auto& name : kept) dir.WriteText(name, "mine");
  ASSERT_EQ(::mkdir((dir.path() + "game.dat.folder").c_str(), 0700), 0);
  const SimResult r = testkit::RunScript(dir.path(), "tick 2\n");
  EXPECT_EQ(r.status, 0);
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.path() + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.path() + name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "game.dat.folder"));
}

}  // namespace
