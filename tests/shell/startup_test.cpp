// Start-up through the headless driver: the profile gate, the menu sound sets,
// the intro on the first paint, and the tear-down.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "tests/support/game_dir.h"

namespace {

using testkit::GameDir;
using testkit::RunScript;

// Runs the game's start-up on a virtual platform and judges it by the trace of events it leaves:
// sounds loaded and played, message boxes, screens, releases and exit. RunScript plays a whole
// session from a script. Tests that need a failing timer, or a paint or key at an exact point,
// call OnInitDialog and the other window handlers directly. Those call ResetGameState and
// VirtualReset first, since game state is shared by the tests in the process, and end with
// OnDestroy.
TEST(Startup, WithoutAUsableProfileThePromptPlaysAndTheGameEnds) {
  const struct {
    const char* what;
    const char* profile;  // nullptr: no file
  } cases[] = {
      {"no config.dat", nullptr},
      {"11 bytes", "Ab\nCd\nef\ngh"},
      {"all four lines in 7 bytes", "a\nb\nc\nd"},
  };
  // The second profile is 2+1+2+1+2+1+2 = 11 bytes, one short of the 12 that the next test shows
  // to be enough. The third has all four lines in 7 bytes, so having the lines does not make up
  // for the size.
  for (const auto& c : cases) {
    GameDir dir;
    dir.WriteStartupFiles();
    if (c.profile) dir.WriteText("config.dat", c.profile);
    else dir.Remove("config.dat");
    testkit::SimResult r = RunScript(dir.path(), "tick 10\ndump\n");
    EXPECT_EQ(r.status, 0) << c.what;
    // IndexOf gives a position in the trace, so comparing two results checks the order of the
    // events; the prompt must come first, then the box and the exit.
    const int wave = r.IndexOf("wave", "game\\say_config_first.wav");
    const int exit = r.IndexOf("exit");
    ASSERT_GE(wave, 0) << c.what;
    ASSERT_GT(exit, wave) << c.what << ": the prompt is heard before the window closes";
    const int box = r.IndexOf("msgbox");
    ASSERT_GT(box, wave) << c.what << ": the box that says what to do follows the prompt";
    EXPECT_EQ(r.Events("msgbox").size(), 1u) << c.what;
    EXPECT_EQ(r.lines[static_cast<std::size_t>(box)].Str("text"),
              "Kickvox needs your profile first. Run kickvoxprofile (Kickvox profile in your menu) to enter your "
              "name and login.");
    EXPECT_GE(r.lines[static_cast<std::size_t>(exit)].t, 300) << "the prompt played to its end";
    EXPECT_FALSE(r.Has("load")) << c.what << ": no sound service without a profile";
    EXPECT_FALSE(r.Has("state")) << c.what << ": the script stops when the game ends";
  }
}

TEST(Startup, TwelveBytesOfProfileStartTheGame) {
  GameDir dir;
  dir.WriteStartupFiles();
  // One byte longer than the refused 11-byte profile: 2+1+2+1+2+1+3 = 12. The extra byte is in the
  // fourth line, which becomes playerLogin.
  dir.WriteText("config.dat", "Ab\nCd\nef\nghi");
  testkit::SimResult r = RunScript(dir.path(), "dump\n");
  EXPECT_FALSE(r.Has("wave"));
  EXPECT_FALSE(r.Has("exit"));
  EXPECT_FALSE(r.Has("msgbox"));
  const testkit::TraceLine s = r.LastState();
  EXPECT_EQ(s.Int("screen"), SCREEN_INTRO);
  EXPECT_EQ(s.Int("tickEnabled"), 1);
  EXPECT_EQ(s.Int("matchMinutes"), 45);
  EXPECT_EQ(s.Str("playerFirstName"), "Ab");
  EXPECT_EQ(s.Str("playerLastName"), "Cd");
  EXPECT_EQ(s.Str("playerLogin"), "ghi");
  EXPECT_NE(s.Int("speechMessage"), 0);
  // 89 loads in all; a set that grows or shrinks needs its own term changed here.
  EXPECT_EQ(r.Events("load").size(), 13u + 7u + 64u + 4u + 1u) << "four menu sets and the intro";
}

TEST(Startup, AMissingMenuSoundEndsTheGameWithOneMessage) {
  GameDir dir;
  dir.WriteStartupFiles();
  // hard1.vgz of the same set loads before this file is missed, so the failure leaves a partly
  // filled set to release, with the score set not yet begun.
  dir.Remove("difficulty\\super.vgz");
  testkit::SimResult r = RunScript(dir.path(), "tick 5\n");
  const int failedLoad = r.IndexOf("load", "difficulty\\super.vgz");
  ASSERT_GE(failedLoad, 0);
  EXPECT_EQ(r.lines[static_cast<std::size_t>(failedLoad)].Int("ok"), 0);
  ASSERT_EQ(r.Events("msgbox").size(), 1u);
  EXPECT_EQ(r.Events("msgbox")[0].Str("text"),
            "Some of the game's sounds could not be loaded from " + dir.path() + ". Please reinstall Kickvox.");
  EXPECT_EQ(r.Events("msgbox")[0].Str("caption"), "Error!");
  EXPECT_FALSE(r.Has("load", "score\\0.vgz")) << "loading stops at the failed set";
  EXPECT_TRUE(r.Has("release", "difficulty\\hard1.vgz")) << "the half-loaded set is released";
  EXPECT_TRUE(r.Has("exit")) << "the window closes, never silent and open";
}

TEST(Startup, IntroEndsByItselfOrOnCtrlAndLeadsToTheMainMenu) {
  GameDir dir;
  // 1500 is the mark for both runs: left alone, the intro must not end before it, while the Ctrl
  // run must have changed screen before it.
  dir.WriteStartupFiles(100, 1500);
  testkit::SimResult natural = RunScript(dir.path(), "until-quiet\ntick\ndump\n");
  const int play = natural.IndexOf("play", "game\\game_intro.vgz");
  const int end = natural.IndexOf("end", "game\\game_intro.vgz");
  ASSERT_GE(play, 0);
  ASSERT_GT(end, play);
  EXPECT_GE(natural.lines[static_cast<std::size_t>(end)].t, 1500);
  EXPECT_LT(natural.IndexOf("screen"), static_cast<int>(natural.lines.size()));
  EXPECT_TRUE(natural.Has("release", "game\\game_intro.vgz"));
  EXPECT_EQ(natural.LastState().Int("screen"), SCREEN_MAIN_MENU);

  testkit::SimResult skipped = RunScript(dir.path(), "tick 4\nkey Space\nkey Ctrl right\ndump\n");
  EXPECT_TRUE(skipped.Has("stop", "game\\game_intro.vgz"));
  EXPECT_LT(skipped.Events("screen").back().t, 1500);
  EXPECT_EQ(skipped.LastState().Int("screen"), SCREEN_MAIN_MENU);
}

// No timer: start-up stops there with its message box, before the menu sounds and the
// login; the window closes and no tick ever reaches a screen.
TEST(Startup, ATimerThatCannotStartEndsTheGameWithOneMessage) {
  GameDir dir;
  dir.WriteStartupFiles();
  ResetGameState();
  platform::VirtualReset(dir.path(), 1);
  // Armed before OnInitDialog, because that is the call that tries to start the timer.
  platform::VirtualFailTimer(true);
  std::vector<testkit::TraceLine> lines;
  platform::TraceSetSink([&](const std::string& line) { lines.push_back(testkit::ParseTraceLine(line)); });
  OnInitDialog();
  auto count = [&](const char* ev) {
    return std::count_if(lines.begin(), lines.end(), [&](const testkit::TraceLine& l) { return l.ev == ev; });
  };
  // ASSERT stops the test when there is no box; the search below would otherwise return end(),
  // which must not be dereferenced.
  ASSERT_EQ(count("msgbox"), 1);
  const auto box =
      std::find_if(lines.begin(), lines.end(), [](const testkit::TraceLine& l) { return l.ev == "msgbox"; });
  EXPECT_EQ(box->Str("text"), "The game's clock could not be started. Please start Kickvox again.");
  EXPECT_EQ(box->Str("caption"), "Error!");
  EXPECT_EQ(count("load"), 0) << "the menu sounds come after the timer";
  EXPECT_EQ(count("exit"), 1) << "the window closes";
  EXPECT_EQ(game.tickEnabled, 0);
  EXPECT_EQ(game.playerLogin, "");
  EXPECT_FALSE(platform::VirtualTimerRunning());
  OnDestroy();
  platform::TraceSetSink({});
}

TEST(Startup, IntroStartsOnlyOnTheFirstPaint) {
  GameDir dir;
  dir.WriteStartupFiles();
  ResetGameState();
  platform::VirtualReset(dir.path(), 1);
  int plays = 0;
  platform::TraceSetSink([&](const std::string& line) {
    // Only the number of plays matters here, so the raw line is searched for its event field and
    // not parsed.
    if (line.find("\"ev\":\"play\"") != std::string::npos) ++plays;
  });
  OnInitDialog();
  EXPECT_EQ(plays, 0) << "nothing plays before the window is painted";
  // Three paints stand for a window that is redrawn: the first starts the intro, and the others
  // must not start it again.
  OnPaint();
  OnPaint();
  OnPaint();
  EXPECT_EQ(plays, 1);
  OnDestroy();
  // The sink writes to plays, a local variable, so it is taken off before the test returns.
  // OnDestroy runs first, while the sink can still receive its events.
  platform::TraceSetSink({});
}

TEST(Startup, CtrlBeforeTheFirstPaintSkipsTheIntroForGood) {
  GameDir dir;
  dir.WriteStartupFiles();
  ResetGameState();
  platform::VirtualReset(dir.path(), 1);
  std::vector<std::string> played;
  platform::TraceSetSink([&](const std::string& line) {
    const testkit::TraceLine l = testkit::ParseTraceLine(line);
    if (l.ev == "play") played.push_back(l.Str("name"));
  });
  OnInitDialog();
  WindowMessage ctrl;
  ctrl.kind = MessageKind::KeyDown;
  ctrl.key = 17;
  ctrl.keyDataHigh = 29;
  // The key arrives while the intro is still waiting for its first paint. It moves the game to the
  // main menu at once, so the paint that follows must find nothing left to start; the menu's own
  // sound is the one play traced.
  PreTranslateMessage(ctrl);
  OnPaint();
  EXPECT_EQ(game.screen, SCREEN_MAIN_MENU);
  EXPECT_EQ(played, std::vector<std::string>{"menu\\arrows.vgz"}) << "no intro over the main menu";
  OnDestroy();
  platform::TraceSetSink({});
}

TEST(Startup, DestroyReleasesTheMenuSetsInOrderOnce) {
  GameDir dir;
  dir.WriteStartupFiles();
  testkit::SimResult r = RunScript(dir.path(), "tick\n");
  std::vector<std::string> released;
  for (const testkit::TraceLine& l : r.Events("release")) released.push_back(l.Str("name"));
  // Gives the position of the first release of a name. A name that was not released gets
  // released.size(), which counts as later than any real position.
  auto at = [&](const std::string& name) {
    return std::find(released.begin(), released.end(), name) - released.begin();
  };
  EXPECT_LT(at("menu\\arrows.vgz"), at("difficulty\\easy.vgz"));
  EXPECT_LT(at("difficulty\\easy.vgz"), at("Levels\\1.vgz"));
  EXPECT_LT(at("Levels\\1.vgz"), at("score\\0.vgz"));
  EXPECT_EQ(std::count(released.begin(), released.end(), "menu\\arrows.vgz"), 1);
  // The same file is loaded into two sets, each with its own handle, so two releases are right
  // here where a second one for arrows.vgz would be an error.
  EXPECT_EQ(std::count(released.begin(), released.end(), "game\\return_to_menu.vgz"), 2)
      << "one handle in the difficulty set, one in the numbers";
}

TEST(Startup, SameSeedSameTrace) {
  GameDir dir;
  dir.WriteStartupFiles();
  const std::string script = "tick 30\nkey Ctrl\ntick 5\ndump\n";
  // Both runs share the directory, the script and seed 7, and the raw traces are compared as text,
  // so any difference in order, timing or values shows up.
  EXPECT_EQ(RunScript(dir.path(), script, 7).raw, RunScript(dir.path(), script, 7).raw);
}

}  // namespace
