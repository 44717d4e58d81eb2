// Keys moved in keys.ini, played through the driver: a refused line keeps its default
// key working and says why on standard error; the menus' keys move on every menu.
#include <gtest/gtest.h>

#include <string>

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"

namespace {

using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

TEST(MovedKeys, ARefusedLineKeepsTheDefaultAndSaysWhy) {
  RigOptions o;
  o.keysIni = "[match]\nSpace = Left\nRightCtrl = K\n";
  testing::internal::CaptureStderr();
  MatchRig rig(o);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("keys.ini line 2: \"Space = Left\" refused: Left is already a key of the match; Space stays"),
            std::string::npos)
      << said;
  EXPECT_EQ(Lines(said), 1) << said;
  rig.KickOff();

  // Left still turns, Space still kicks: the goalkeeper's long clearance to the 4.
  GiveBall(kOwnKeeper, false);
  rig.Key("Enter");
  game.directionCode = 1;
  rig.Key("4");
  rig.Key("Left");
  EXPECT_EQ(game.ownPlayers[3].facing, kFacingLeft);
  rig.Key("Enter");
  rig.Down("Up");
  rig.Key("Space");
  rig.Up("Up");
  EXPECT_EQ(game.ballHolder, 4);

  // The accepted line holds: right Ctrl does nothing, K clears to the 1.
  GiveBall(kOwnKeeper, false);
  rig.Key("Enter");
  game.directionCode = 8;
  const int conceded = game.goalsComputer;
  rig.Key("Ctrl", true);
  EXPECT_EQ(game.ballHolder, kOwnKeeper) << "right Ctrl was moved away";
  rig.Key("K");
  EXPECT_EQ(game.ballHolder, 1);
  EXPECT_EQ(game.goalsComputer, conceded);
}

TEST(MovedKeys, TheMenusKeysMoveOnEveryMenu) {
  RigOptions o;
  o.startMatch = false;
  o.keysIni = "[menus]\nDown = S\nLeftCtrl = X\n";
  MatchRig rig(o);
  rig.Key("Ctrl");  // the left Ctrl moved away: the intro goes on
  EXPECT_EQ(game.screen, static_cast<uint32_t>(SCREEN_INTRO));
  rig.Key("X");
  ASSERT_EQ(game.screen, static_cast<uint32_t>(SCREEN_MAIN_MENU));
  std::size_t mark = rig.Mark();
  rig.Key("Down");
  EXPECT_FALSE(rig.Heard(mark, "menu\\start_game.vgz")) << "Down was moved away";
  rig.Key("S");
  EXPECT_TRUE(rig.Heard(mark, "menu\\start_game.vgz")) << rig.Trace(mark);
  rig.Key("Enter");  // start game: the difficulty menu
  ASSERT_EQ(game.screen, static_cast<uint32_t>(SCREEN_DIFFICULTY));
  mark = rig.Mark();
  rig.Key("S");
  EXPECT_TRUE(rig.Heard(mark, "difficulty\\easy.vgz")) << rig.Trace(mark);
}

}  // namespace
