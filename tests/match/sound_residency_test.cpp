// What nobody hears during a match is not kept: the menus and the score's words and letters
// go when the match starts (the numbers it speaks stay) and are back while its result is
// announced, before the score and the menu need them. A menu file that has gone by then
// leaves that menu silent, not the game stopped, and is tried again after the next match.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::MatchRig;

bool AllLoaded(const SoundHandle* first, const SoundHandle* last) {
  return std::all_of(first, last, [](SoundHandle h) { return h != nullptr; });
}
bool NoneLoaded(const SoundHandle* first, const SoundHandle* last) {
  return std::all_of(first, last, [](SoundHandle h) { return h == nullptr; });
}

// Escape abandons the match; the result and the score follow, then the main menu.
void LeaveToMainMenu(MatchRig& rig) {
  rig.Key("Esc");
  ASSERT_TRUE(rig.TickUntil([] { return game.screen == SCREEN_SCORE; }));
  ASSERT_TRUE(rig.TickUntil([] { return game.screen == SCREEN_MAIN_MENU; }, 4000));
}

TEST(SoundResidency, AMatchReleasesWhatItNeverPlaysAndItsEndBringsItBack) {
  MatchRig rig;
  EXPECT_TRUE(NoneLoaded(std::begin(game.mainMenuSounds), std::end(game.mainMenuSounds)));
  EXPECT_TRUE(NoneLoaded(std::begin(game.difficultySounds), std::end(game.difficultySounds)));
  EXPECT_TRUE(NoneLoaded(std::begin(game.lessonsMenuSounds), std::end(game.lessonsMenuSounds)));
  EXPECT_TRUE(AllLoaded(game.numberSounds, game.numberSounds + 30)) << "the numbers Tab and Shift say";
  EXPECT_TRUE(NoneLoaded(game.numberSounds + 30, std::end(game.numberSounds))) << "the score's words and letters";
  rig.KickOff();
  const std::size_t tab = rig.Mark();
  rig.Key("Tab");
  EXPECT_TRUE(rig.TickUntil([&] { return rig.Heard(tab, "score\\40.vgz"); })) << "the time left is still spoken";

  const std::size_t mark = rig.Mark();
  LeaveToMainMenu(rig);
  EXPECT_TRUE(AllLoaded(std::begin(game.mainMenuSounds), std::end(game.mainMenuSounds)));
  EXPECT_TRUE(AllLoaded(std::begin(game.difficultySounds), std::end(game.difficultySounds)));
  EXPECT_TRUE(AllLoaded(std::begin(game.lessonsMenuSounds), std::end(game.lessonsMenuSounds)));
  EXPECT_TRUE(AllLoaded(std::begin(game.numberSounds), std::end(game.numberSounds)));
  EXPECT_TRUE(rig.Heard(mark, "score\\say_final_score.vgz")) << rig.Trace(mark);
  EXPECT_LT(rig.IndexOf(mark, "load", "menu\\bgrn.vgz"), rig.IndexOf(mark, "play", "score\\say_final_score.vgz"));
}

TEST(SoundResidency, AMenuFileGoneDuringTheMatchLeavesThatMenuSilentUntilItIsBack) {
  MatchRig rig;
  rig.dir.Remove("difficulty\\super.vgz");
  LeaveToMainMenu(rig);
  EXPECT_TRUE(NoneLoaded(std::begin(game.difficultySounds), std::end(game.difficultySounds)));
  EXPECT_TRUE(AllLoaded(std::begin(game.mainMenuSounds), std::end(game.mainMenuSounds)));

  // The next match and its end try again.
  matchtest::WriteMatchFiles(rig.dir);
  game.mainMenuIndex = 1;
  rig.Key("Enter");
  rig.Key("Enter");
  ASSERT_TRUE(rig.TickUntil([] { return game.screen == SCREEN_MATCH; }));
  LeaveToMainMenu(rig);
  EXPECT_TRUE(AllLoaded(std::begin(game.difficultySounds), std::end(game.difficultySounds)));
}

}  // namespace
