// The driver without rendering hears the same game as the rendered one: on the game's
// own sounds (every rate and length the build makes), a walk through the menus and
// five minutes of a match with keys give the same trace event for event, ends of
// sounds and their times included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/sim/driver.h"

namespace fs = std::filesystem;

namespace {

class NoRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kickvox-no-render-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(KV_BINARY_DIR "/game"))
      if (entry.is_directory()) fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
    std::ofstream(dir / "config.dat") << "Blue\nSky\nnone\nsky7";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Trace(const std::string& script, bool noRender) {
    SimOptions options;
    options.dir = dir.string() + "/";
    options.seed = 5;
    options.noRender = noRender;
    std::istringstream in(script);
    std::ostringstream trace, errors;
    EXPECT_EQ(RunSim(options, in, trace, errors), 0) << errors.str();
    return trace.str();
  }

  void ExpectSameTrace(const std::string& script) {
    const std::string rendered = Trace(script, false), modelled = Trace(script, true);
    std::istringstream a(rendered), b(modelled);
    std::string la, lb;
    int line = 0, ends = 0;
    while (std::getline(a, la)) {
      ++line;
      ASSERT_TRUE(std::getline(b, lb)) << "the unrendered trace stops before line " << line << ": " << la;
      ASSERT_EQ(la, lb) << "line " << line;
      ends += la.find("\"ev\":\"end\"") != std::string::npos;
    }
    EXPECT_FALSE(std::getline(b, lb)) << "the unrendered trace goes on: " << lb;
    EXPECT_GT(ends, 10) << "sounds must have ended on their own for the comparison to mean anything";
  }

  fs::path dir;
};

TEST_F(NoRender, AWalkThroughTheMenusIsTracedAlike) {
  // Every item of the main menu, the difficulty, partner, learning, final score, speaker
  // test and match time screens, sounds cut short and heard to their end, then quitting.
  ExpectSameTrace(
      "key Ctrl\ntick 20\nkey Down\ntick 40\nkey Down\ntick 5\nkey Down\ntick 40\nkey Up\ntick 3\n"
      "key Up\ntick 40\nkey Enter\ntick 30\nkey Down\ntick 25\nkey Down\ntick 9\nkey Down\ntick 40\n"
      "key Up\ntick 30\nkey Esc\ntick 30\nkey Down\ntick 40\nkey Enter\ntick 100\nkey Down\ntick 40\n"
      "key Enter\ntick 100\nkey Esc\ntick 40\nkey Down\ntick 30\nkey Enter\nuntil-quiet 20000\n"
      "tick 100\nkey Esc\ntick 60\nkey Down\ntick 45\nkey Enter\nuntil-quiet 20000\ntick 20\n"
      "key Down\ntick 45\nkey Down\ntick 30\nkey Enter\nuntil-quiet 30000\ntick 50\nkey Esc\ntick 40\n"
      "key Down\ntick 45\nkey Enter\ntick 40\nkey Right\ntick 40\nkey Esc\ntick 200\ndump\n");
}

TEST_F(NoRender, FiveMinutesOfAMatchWithKeysAreTracedAlike) {
  static const char* const keys[] = {"Space",  "Space",    "Space", "Left", "Right", "Tab",   "1",
                                     "2",      "5",        "9",     "Up",   "Down",  "Ctrl",  "Ctrl right",
                                     "PageUp", "PageDown", "A",     "B",    "D",     "Shift", "Shift right"};
  std::string script = "key Ctrl\ntick 5\nkey Enter\ntick 5\nkey Enter\n";
  uint32_t r = 7;
  for (int ticks = 0; ticks < 6000;) {
    r = r * 1103515245u + 12345u;
    const int n = 2 + static_cast<int>((r >> 16) % 39);
    ticks += n;
    script += "tick " + std::to_string(n) + "\nkey " + keys[(r >> 8) % std::size(keys)] + "\n";
  }
  ExpectSameTrace(script + "dump\nkey Esc\ntick 100\n");
}

}  // namespace
