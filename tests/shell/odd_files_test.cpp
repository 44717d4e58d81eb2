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

TEST(OddFiles, EveryReaderRefusesWhatIsNotARegularFileOfItsSize) {
  // A reader that waits on a FIFO would hang here: the alarm ends the run instead.
  ::alarm(120);
  const struct {
    const char* file;
    const char* script;
    std::function<void(const SimResult&, const std::string& what)> check;
  } cases[] = {
      {"config.dat", "tick 10\n",
       [](const SimResult& r, const std::string& what) {
         // A terabyte of zeros holds twelve bytes but no login: the second read fails.
         const bool prompt = r.Has("wave", "game\\say_config_first.wav") && r.Has("exit");
         EXPECT_TRUE(prompt || Announced(r, "Error in second initialisation")) << what;
       }},
      {"settings.ini", "tick 2\ndump\n",
       [](const SimResult& r, const std::string& what) {
         EXPECT_FALSE(r.Has("msgbox")) << what << ": the game starts on the defaults";
         EXPECT_EQ(r.LastState().Int("screen"), SCREEN_INTRO) << what;
       }},
      {"game.dat", "key Ctrl\ntick 4\nkey Down\nkey Enter\ntick 4\ndump\n",
       [](const SimResult& r, const std::string& what) {
         EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU) << what;
         EXPECT_EQ(LastHeard(r, 3), (std::vector<std::string>{"menu\\load_game.vgz", "menu\\cant_load_game.vgz",
                                                               "menu\\load_game.vgz"}))
             << what;
       }},
      {"menu/start_game.vgz", "tick 2\n",
       [](const SimResult& r, const std::string& what) {
         EXPECT_TRUE(r.Has("load", "menu\\start_game.vgz")) << what;
         EXPECT_TRUE(Announced(r, "Error in second initialisation")) << what;
       }},
  };
  for (const auto& c : cases) {
    for (Odd kind : {Odd::Fifo, Odd::Folder, Odd::Terabyte}) {
      const std::string what = std::string(c.file) + " as a " + Name(kind);
      GameDir dir;
      dir.WriteStartupFiles();
      dir.WriteSound("menu\\bgrn.vgz", 100);
      MakeOdd(dir, c.file, kind);
      const SimResult r = testkit::RunScript(dir.path(), c.script);
      EXPECT_EQ(r.status, 0) << what;
      c.check(r, what);
      EXPECT_TRUE(StillOdd(dir.path() + c.file, kind)) << what << ": left as it was";
    }
  }
  ::alarm(0);
}

// The start-up prompt is a plain wave: rates outside what a sound card plays are refused
// as unreadable (a rate of 1 would be hours of silence), the ends of the range play.
TEST(OddFiles, PlainWavesPlayOnlyAtRatesASoundCardPlays) {
  const struct {
    int rate;
    bool plays;
  } cases[] = {{1, false}, {7999, false}, {8000, true}, {192000, true}, {192001, false}};
  for (const auto& c : cases) {
    GameDir dir;
    dir.WriteStartupFiles();
    dir.Remove("config.dat");
    dir.WriteFile("game\\say_config_first.wav",
                  testkit::MakeWav(c.rate, 1, std::vector<int16_t>(static_cast<std::size_t>(c.rate / 20 + 1), 0)));
    const SimResult r = testkit::RunScript(dir.path(), "tick 10\n");
    EXPECT_EQ(r.Has("wave", "game\\say_config_first.wav"), c.plays) << c.rate << " Hz";
    EXPECT_TRUE(r.Has("exit")) << c.rate << " Hz";
  }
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
