// Walking the spoken menus by ear through the headless driver: hints, auto-advance,
// both arrows with wrap-around, Enter during the hint, Escape, returns, the background loop.
#include <gtest/gtest.h>

#include "game/shell/game_state.h"
#include "tests/screens/menu_fixture.h"

namespace {

using testkit::Played;
using testkit::RunScript;

// Runs key and tick scripts against a directory of short sounds and judges the menus by the trace
// that comes back. Each test starts a fresh run, walks from the main menu hint to the item it
// needs, and reads two things: the state events, one per dump in script order, and the names of
// the sounds played. Since states are picked by position, a dump added to a script shifts the
// indexes after it. Many checks compare just the tail of the played list, as the intro and the
// walk to the item come before it.
class Menus : public ::testing::Test {
 protected:
  void SetUp() override { testkit::WriteMenuFiles(dir); }
  // Ctrl takes the game from its intro to the main menu hint, so the first key of a script lands
  // while that hint is still playing unless ticks come before it.
  testkit::SimResult Run(const std::string& script) { return RunScript(dir.path(), "key Ctrl\n" + script); }
  testkit::GameDir dir;
};

TEST_F(Menus, MainMenuHintAutoAdvanceAndWrapAround) {
  testkit::SimResult r = Run("tick 4\ndump\nkey Up\ndump\nkey Down\ndump\ntick 5\ndump\n");
  // The background loop has to be running before the hint is spoken over it.
  EXPECT_LT(r.IndexOf("loop", "menu\\bgrn.vgz"), r.IndexOf("play", "menu\\arrows.vgz"));
  const auto states = r.Events("state");
  EXPECT_EQ(states[0].Int("mainMenuIndex"), 1) << "the first item follows the hint by itself";
  // With the tick off, the automatic step happens once; the five ticks at the end of the script
  // would otherwise add a sound to the exact list below.
  EXPECT_EQ(states[0].Int("tickEnabled"), 0);
  EXPECT_EQ(states[1].Int("mainMenuIndex"), 9) << "Up from the first item wraps to quit";
  EXPECT_EQ(states[2].Int("mainMenuIndex"), 1) << "Down from quit wraps to the first item";
  EXPECT_EQ(Played(r), (std::vector<std::string>{"game\\game_intro.vgz", "menu\\arrows.vgz", "menu\\start_game.vgz",
                                                 "menu\\quit.vgz", "menu\\start_game.vgz"}));
}

// Down during the hint lands on item 1, not 2, and the ten ticks after it must not advance again.
// One press and two repeats then go 1, 2, 3, 4.
TEST_F(Menus, ArrowDuringTheHintCutsItAndTheTickLeavesTheIndex) {
  testkit::SimResult r = Run("key Down\ntick 10\ndump\ndown Down\ndown Down repeat\ndown Down repeat\nup Down\ndump\n");
  EXPECT_TRUE(r.Has("stop", "menu\\arrows.vgz"));
  const auto states = r.Events("state");
  EXPECT_EQ(states[0].Int("mainMenuIndex"), 1);
  EXPECT_EQ(states[1].Int("mainMenuIndex"), 4) << "every auto-repeat moves on and restarts the phrase";
  const std::vector<std::string> played = Played(r);
  EXPECT_EQ(std::count(played.begin(), played.end(), "menu\\start_game.vgz"), 1);
  // Item 3 is passed on the first repeat, and the second repeat cuts its phrase on the way to item
  // 4.
  EXPECT_TRUE(r.Has("stop", "menu\\play_with_partner.vgz"));
}

TEST_F(Menus, EnterDuringTheHintOpensTheDifficultyMenu) {
  testkit::SimResult r = Run("key Enter\ndump\ntick 4\ndump\nkey Up\ndump\nkey Down\ndump\n");
  const auto states = r.Events("state");
  EXPECT_EQ(states[0].Int("screen"), SCREEN_DIFFICULTY);
  // The difficulty menu opens on its own hint with the tick on again, which is what brings the
  // step to easy four ticks later.
  EXPECT_EQ(states[0].Int("tickEnabled"), 1);
  EXPECT_EQ(states[1].Int("difficultyIndex"), 1) << "auto-advance to easy";
  EXPECT_EQ(states[2].Int("difficultyIndex"), 6) << "Up from easy speaks the return phrase";
  EXPECT_EQ(states[3].Int("difficultyIndex"), 1);
  EXPECT_FALSE(r.Has("stop", "menu\\bgrn.vgz")) << "the background keeps playing under the difficulty menu";
  const std::vector<std::string> played = Played(r);
  // The last four sounds are the hint, the automatic step, Up and Down; the intro and the main
  // menu hint come before them.
  EXPECT_EQ(std::vector<std::string>(played.end() - 4, played.end()),
            (std::vector<std::string>{"difficulty\\difficulty_arrows.vgz", "difficulty\\easy.vgz",
                                      "game\\return_to_menu.vgz", "difficulty\\easy.vgz"}));
}

TEST_F(Menus, DifficultyLevelWithoutAMatchStaysAndEscapeReturns) {
  // The match cannot start here: the player stays on the level he chose and hears it again.
  testkit::SimResult r = Run("key Enter\ntick 4\nkey Down\nkey Enter\ndump\nkey Esc\ndump\n");
  const auto states = r.Events("state");
  EXPECT_EQ(states[0].Int("screen"), SCREEN_DIFFICULTY);
  EXPECT_EQ(states[0].Int("difficulty"), 2);
  EXPECT_EQ(states[0].Int("matchPoints"), 0);
  EXPECT_EQ(states[0].Int("outcomeCode"), 10);
  EXPECT_EQ(states[1].Int("screen"), SCREEN_MAIN_MENU);
  EXPECT_EQ(states[1].Int("mainMenuIndex"), 1);
  const std::vector<std::string> played = Played(r);
  // Middle is heard twice, once from Down and once from the Enter that could not start a match;
  // Esc then speaks the first main menu item.
  EXPECT_EQ(std::vector<std::string>(played.end() - 3, played.end()),
            (std::vector<std::string>{"difficulty\\middle.vgz", "difficulty\\middle.vgz", "menu\\start_game.vgz"}));
  EXPECT_EQ(r.Events("loop").size(), 1u) << "the background was never stopped, so it is not restarted";
}

TEST_F(Menus, LessonsMenuAndALesson) {
  // The hint ends on item 1, and three Downs reach item 4, the lessons, which is also where Esc
  // puts the player back at the end.
  const std::string toLessons = "tick 4\nkey Down\nkey Down\nkey Down\nkey Enter\n";
  testkit::SimResult r = Run(toLessons +
                             "key Enter\ndump\n"                 // Enter during the hint: nothing
                             "tick 4\ndump\n"                    // auto-advance to lesson 1
                             "key Enter\nkey Enter\ndump\n"      // explanation 0, then its looped demonstration
                             "key Down\nkey Up\nkey Up\ndump\n"  // ring round to the return phrase
                             "key Enter\ndump\nkey Esc\ndump\n");
  const auto states = r.Events("state");
  EXPECT_EQ(states[0].Int("screen"), SCREEN_LESSONS);
  EXPECT_EQ(states[0].Int("lessonsIndex"), 0);
  EXPECT_EQ(states[1].Int("lessonsIndex"), 1);
  EXPECT_EQ(states[2].Int("activeLesson"), 1);
  EXPECT_TRUE(r.Has("loop", "Level1\\steps.vgz"));
  EXPECT_TRUE(r.Has("stop", "Level1\\steps.vgz")) << "the next key stops the looped demonstration";
  // The explanations form a ring from 0 to 6 with the return phrase at 6: Down, Up, Up from 0 goes
  // 1, 0, 6.
  EXPECT_EQ(states[3].Int("lessonIndex"), 6);
  EXPECT_EQ(states[4].Int("activeLesson"), 0);
  EXPECT_EQ(states[4].Int("lessonsIndex"), 1) << "back on the lesson just left";
  // Leaving the lesson gives its sounds back.
  EXPECT_TRUE(r.Has("release", "learn\\level1\\steps.vgz"));
  EXPECT_EQ(states[5].Int("screen"), SCREEN_MAIN_MENU);
  EXPECT_EQ(states[5].Int("mainMenuIndex"), 4);
  // Unlike the difficulty menu, the lessons silence the background, and do so before their own
  // hint starts.
  EXPECT_LT(r.IndexOf("stop", "menu\\bgrn.vgz"), r.IndexOf("play", "Levels\\level_arrows.vgz"));
  EXPECT_EQ(r.Events("loop").back().Str("name"), "menu\\bgrn.vgz") << "the background starts again";
  EXPECT_EQ(Played(r).back(), "menu\\learn_game_sounds.vgz");
}

TEST_F(Menus, FinalScoreSpeaksAndReturnsAfterASecond) {
  // Up from item 1 wraps to 9, so five Ups go 9, 8, 7, 6, 5 and end on the final score.
  testkit::SimResult r = Run("tick 4\nkey Up\nkey Up\nkey Up\nkey Up\nkey Up\ndump\nkey Enter\ntick 30\ndump\n");
  ASSERT_EQ(r.Events("state")[0].Int("mainMenuIndex"), 5);
  const std::vector<std::string> played = Played(r);
  // No match was played, so the score spoken is 0; the item's own phrase comes last, once the main
  // menu is back.
  EXPECT_EQ(std::vector<std::string>(played.end() - 4, played.end()),
            (std::vector<std::string>{"score\\say_final_score.vgz", "score\\0.vgz", "score\\say_points.vgz",
                                      "menu\\final_score.vgz"}));
  const int points = r.IndexOf("end", "score\\say_points.vgz");
  const auto sleeps = r.Events("sleep");
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0].Int("ms"), 1000);
  // The one-second pause may begin only after the last score phrase has ended, or the sleep would
  // fall into the speech.
  EXPECT_GE(sleeps[0].t, r.lines[static_cast<std::size_t>(points)].t);
  EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU);
}

TEST_F(Menus, SendScoreWithNoPointsSaysThereIsNothingToSend) {
  // Four Ups reach item 6, and the single tick leaves its phrase still playing when Enter comes,
  // so the stop checked below is a real cut.
  testkit::SimResult r = Run("tick 4\nkey Up\nkey Up\nkey Up\nkey Up\ntick\nkey Enter\ntick 5\ndump\n");
  EXPECT_EQ(r.LastState().Int("mainMenuIndex"), 6);
  EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU);
  EXPECT_EQ(Played(r).back(), "menu\\nothing_to_send.vgz");
  EXPECT_TRUE(r.Has("stop", "menu\\send_score.vgz")) << "the item's own phrase gives way to the answer";
  EXPECT_FALSE(r.Has("load", "game\\check_connected.vgz"));
}

TEST_F(Menus, ThePassCueLessonPlaysItsThreeChimesCentreRightLeft) {
  // Lesson 1's explanation 5, Enter: the match's three chimes in turn, where the match
  // places them; a key in the middle stops them.
  const std::string toPassCue = "tick 4\nkey Down\nkey Down\nkey Down\nkey Enter\ntick 4\nkey Enter\n" +
                                std::string("key Down\n") + "key Down\nkey Down\nkey Down\nkey Down\n";
  // The first tour gets twenty ticks to finish. The second gets one tick before Down, then twenty
  // more in which any chime left over would show up.
  testkit::SimResult r = Run(toPassCue + "dump\nkey Enter\ntick 20\ndump\nkey Enter\ntick 1\nkey Down\ntick 20\n");
  ASSERT_EQ(r.Events("state")[0].Int("lessonIndex"), 5);
  std::vector<std::pair<std::string, int64_t>> chimes;
  // rfind with position 0 matches only at the start of the name, so this picks every sound whose
  // name begins with Level1\\pass.
  for (const testkit::TraceLine& l : r.lines)
    if (l.ev == "play" && l.Str("name").rfind("Level1\\pass", 0) == 0) chimes.push_back({l.Str("name"), l.Int("pan")});
  const std::vector<std::pair<std::string, int64_t>> tour = {
      {"Level1\\pass1.vgz", 0}, {"Level1\\pass2.vgz", 5000}, {"Level1\\pass3.vgz", -5000}};
  // At least four are needed before the first three are compared; three from the full tour and one
  // from the cut tour make the exact count checked later.
  ASSERT_GE(chimes.size(), 4u);
  EXPECT_EQ(std::vector(chimes.begin(), chimes.begin() + 3), tour) << "each after the one before has ended";
  for (const testkit::TraceLine& l : r.lines) {
    if (l.ev == "play" && l.Str("name").rfind("Level1\\pass", 0) == 0) {
      EXPECT_EQ(l.Int("vol"), -300);
    }
  }
  EXPECT_EQ(chimes.size(), 4u) << "the second tour was cut after its first chime by Down";
  EXPECT_EQ(r.Events("state")[1].Int("lessonChimeStep"), 0) << "the tour ends after the third chime";
}

TEST_F(Menus, MatchTimeChoosesTheLengthOfAHalf) {
  // Two Ups from item 1 go 9, 8, and item 8 opens the match time menu on its hint.
  const std::string toTime = "tick 4\nkey Up\nkey Up\nkey Enter\n";
  const struct {
    const char* what;
    const char* keys;
    int minutes;
  } cases[] = {
      {"Down five times to 20", "tick 4\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n", 20},
      {"45 after the hint", "tick 4\nkey Enter\n", 45},
      {"a key in the hint only skips it", "key Enter\ndump\nkey Down\nkey Enter\n", 40},
      {"Up from 45 is return", "tick 4\nkey Up\nkey Enter\n", 45},
      {"Esc changes nothing", "tick 4\nkey Down\nkey Esc\n", 45},
  };
  // Only Enter on a length stores it: one Down from 45 and Enter gives 40, while the same Down
  // followed by Esc leaves 45. Every way out returns to the time item and releases the sounds.
  for (const auto& c : cases) {
    testkit::SimResult r = Run(toTime + c.keys + "dump\n");
    EXPECT_EQ(r.LastState().Int("matchMinutes"), c.minutes) << c.what;
    EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU) << c.what;
    EXPECT_EQ(Played(r).back(), "menu\\time.vgz") << c.what;
    EXPECT_TRUE(r.Has("release", "level6\\45.vgz")) << c.what;
  }
  // Enter during the hint moves to the first length and speaks it without choosing, so the menu is
  // still open at index 1.
  testkit::SimResult hint = Run(toTime + "key Enter\ndump\n");
  EXPECT_EQ(hint.LastState().Int("matchTimeIndex"), 1);
  EXPECT_EQ(Played(hint).back(), "level6\\45.vgz");
}

// A sub-screen that cannot open leaves the player in the main menu, with the background
// still playing; only load game says why, to its end, and then repeats its item.
TEST_F(Menus, SubScreensThatCannotOpenLeaveThePlayerInTheMainMenu) {
  // One missing length is enough to keep the whole time menu from opening.
  dir.Remove("level6\\20.vgz");
  dir.Remove("game\\check_connected.vgz");  // the partner menu's prompt
  const struct {
    const char* what;
    const char* keys;
    std::vector<std::string> lastPlayed;
  } cases[] = {
      {"load game without game.dat",
       "key Down\nkey Enter\n",
       {"menu\\load_game.vgz", "menu\\cant_load_game.vgz", "menu\\load_game.vgz"}},
      {"play with partner without its prompt",
       "key Down\nkey Down\nkey Enter\n",
       {"menu\\play_with_partner.vgz", "menu\\play_with_partner.vgz"}},
      {"time with a sound missing", "key Up\nkey Up\nkey Enter\n", {"menu\\quit.vgz", "menu\\time.vgz"}},
  };
  // Each item reacts in its own way: load game gives the reason and then its phrase again, the
  // partner item just repeats its phrase, and time adds nothing after the phrase spoken on
  // arrival.
  for (const auto& c : cases) {
    testkit::SimResult r = Run(std::string("tick 4\n") + c.keys + "tick 4\ndump\n");
    EXPECT_EQ(r.LastState().Int("screen"), SCREEN_MAIN_MENU) << c.what;
    std::vector<std::string> heard;
    // The reason is traced as playwait rather than play, so Played would miss it; both kinds are
    // gathered here in order.
    for (const testkit::TraceLine& l : r.lines)
      if (l.ev == "play" || l.ev == "playwait") heard.push_back(l.Str("name"));
    ASSERT_GE(heard.size(), c.lastPlayed.size()) << c.what;
    EXPECT_EQ(std::vector<std::string>(heard.end() - static_cast<std::ptrdiff_t>(c.lastPlayed.size()), heard.end()),
              c.lastPlayed)
        << c.what;
    EXPECT_FALSE(r.Has("stop", "menu\\bgrn.vgz")) << c.what;
  }
  testkit::SimResult load = Run("tick 4\nkey Down\nkey Enter\n");
  EXPECT_EQ(load.Events("playwait").size(), 1u) << "the reason is played to its end";
}

TEST_F(Menus, QuitPlaysTheExitPhraseToItsEndThenCloses) {
  // Three ways out: Enter on quit, Esc on an item, and Esc while the hint still plays.
  for (const char* keys : {"tick 4\nkey Up\nkey Enter\n", "tick 4\nkey Esc\n", "key Esc\n"}) {
    testkit::SimResult r = Run(std::string(keys) + "tick 10\ndump\n");
    const int end = r.IndexOf("end", "game\\exit_game.vgz");
    const int exit = r.IndexOf("exit");
    ASSERT_GE(end, 0) << keys;
    // The exit must directly follow the end of the phrase, with room for one release between them:
    // if the end is entry 50, the exit is 51, or 52 when 51 is a release.
    EXPECT_EQ(exit, end + 1 + (r.lines[static_cast<std::size_t>(end) + 1].ev == "release" ? 1 : 0)) << keys;
    // The exit phrase is written 400 ms long, so a shorter gap from its start to the exit would
    // mean it was cut.
    EXPECT_GE(r.lines[static_cast<std::size_t>(exit)].t - r.lines[static_cast<std::size_t>(r.IndexOf("playwait"))].t,
              400);
    EXPECT_TRUE(r.Has("stop", "menu\\bgrn.vgz"));
    // The script still holds ticks and a dump after the exit; a state event would show that they
    // had run.
    EXPECT_FALSE(r.Has("state")) << "nothing runs after the exit";
  }
}

TEST_F(Menus, LettersAndFunctionKeysDoNothingInAMenu) {
  testkit::SimResult r = Run("tick 4\nkey A\nkey 5\nkey F5\nkey Space\ndump\n");
  // Index 1 alone would not reveal a phrase started by one of these keys, so the last sound is
  // checked too.
  EXPECT_EQ(r.LastState().Int("mainMenuIndex"), 1);
  EXPECT_EQ(Played(r).back(), "menu\\start_game.vgz");
}

}  // namespace
