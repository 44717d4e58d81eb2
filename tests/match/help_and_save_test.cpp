// Help pages over the match, and the saved game: F2 writes game.dat and ends the
// match, load game restores it once, and a corrupt file is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/match/match_internal.h"
#include "game/screens/screens.h"
#include "game/screens/saved_game_format.h"
#include "game/shell/game_state.h"
#include "tests/match/match_rig.h"
#include "tests/support/read_all.h"

namespace {

using matchtest::L1;
using matchtest::MatchRig;
using matchtest::RigOptions;

// Records 1 to 16 are the topics, so 5 gives help\level1\5.vgz. Record 0 is the opening hint and
// 17 the phrase for returning to the game.
std::string HelpName(int record) {
  if (record == 0) return "help\\help_arrows.vgz";
  if (record == 17) return "help\\return_to_game.vgz";
  return "help\\level1\\" + std::to_string(record) + ".vgz";
}

// The record the last help "play" spoke, -1 when none.
int LastHelpSpoken(const MatchRig& rig) {
  // Walks back from the newest line. The test comes before the decrement, so i runs from size - 1
  // to 0 and an empty trace skips the loop without wrapping. A played sound that is no help record
  // is passed over, so after a silent key the answer is still the earlier record.
  for (std::size_t i = rig.lines.size(); i-- > 0;) {
    if (rig.lines[i].ev != "play") continue;
    for (int r = 0; r < 18; ++r)
      if (rig.lines[i].Str("name") == HelpName(r)) return r;
  }
  return -1;
}

// The arrows move round records 1 to 17. The hint, 0, is heard on opening but is not part of the
// ring: Up from it gives 17, and Down from 17 gives 1.
TEST(Help, F1FreezesTheMatchAndTheArrowsRingOverTheTopics) {
  MatchRig rig;
  rig.KickOff();
  rig.Key("F1");
  ASSERT_EQ(game.helpShown, 1);
  EXPECT_EQ(game.tickEnabled, 0);
  EXPECT_EQ(LastHelpSpoken(rig), 0) << "the hint";
  // An empty name matches any sound, so this counts the loads so far. An unchanged count after the
  // second F1 shows that the pages are not loaded twice.
  const std::size_t loads = static_cast<std::size_t>(rig.Count(0, "load", ""));
  rig.Key("F1");
  EXPECT_EQ(static_cast<std::size_t>(rig.Count(0, "load", "")), loads) << "a second F1 does nothing";
  const struct {
    const char* key;
    int spoken;
  } steps[] = {{"Up", 17}, {"Down", 1}, {"Up", 17}, {"Down", 1}, {"Down", 2}, {"Enter", 2}, {"Up", 1}, {"Up", 17}};
  for (const auto& s : steps) {
    rig.Key(s.key);
    EXPECT_EQ(LastHelpSpoken(rig), s.spoken) << s.key;
  }
  const std::size_t mark = rig.Mark();
  // In the match P would pause and 2 would select another player. The checks below look for
  // exactly those effects: paused stays 0 and player 1, at index 0, stays controlled.
  for (const char* key : {"Space", "Tab", "Left", "A", "P", "2"}) rig.Key(key);
  EXPECT_EQ(game.paused, 0);
  EXPECT_TRUE(game.ownPlayers[0].controlled) << "match keys do not reach the match";
  EXPECT_EQ(rig.Count(mark, "play", ""), 0);
  // The last arrow step left the ring on record 17, where Enter closes help. On topic 2 above,
  // Enter left help open.
  rig.Key("Enter");  // on the return phrase
  EXPECT_EQ(game.helpShown, 0);
  EXPECT_EQ(game.tickEnabled, 1);
  // Page 5 stands as a sample of the pages, which are released when help closes.
  EXPECT_EQ(rig.Count(mark, "release", HelpName(5)), 1);
  EXPECT_EQ(rig.Count(mark, "loop", L1("bgrn1")), 2) << "the match resumes";
}

TEST(Help, EscapeClosesAndAMissingPageLeavesTheMatchRunning) {
  {
    MatchRig rig;
    rig.KickOff();
    rig.Key("F1");
    rig.Key("Down");
    rig.Key("Esc");
    EXPECT_EQ(game.helpShown, 0);
    EXPECT_EQ(game.screen, SCREEN_MATCH) << "Escape leaves help, not the match";
  }
  {
    MatchRig rig;
    // F1 loads the pages, so one missing file is enough to make help refuse to open, with the
    // match still ticking and nothing spoken.
    rig.dir.Remove("help\\level1\\16.vgz");
    rig.KickOff();
    const std::size_t mark = rig.Mark();
    rig.Key("F1");
    EXPECT_EQ(game.helpShown, 0);
    EXPECT_EQ(game.tickEnabled, 1);
    EXPECT_EQ(rig.Count(mark, "play", ""), 0);
    // The failed load writes a load line too but leaves nothing to release, so there is one
    // release fewer than there are loads.
    EXPECT_EQ(rig.Count(mark, "release", ""), rig.Count(mark, "load", "") - 1) << "all but the missing page";
  }
}

// The saved holder decides only which side restarts. With 4 the ball goes to 1, who is also the
// selected player; with 104 it goes to 101, and the player selected at the time of saving, 7, is
// selected again.
TEST(SavedGame, F2SavesTheMatchAndLoadGameBringsItBackOnce) {
  const struct {
    int holder;
    int restoredHolder, controlled;
  } cases[] = {{4, 1, 1}, {104, 101, 7}};
  for (const auto& c : cases) {
    RigOptions o;
    o.difficulty = 3;
    o.matchMinutes = 30;
    MatchRig rig(o);
    rig.KickOff();
    rig.Key("7");
    GiveBall(c.holder, true);
    game.clockMinutes = 12;
    game.clockSeconds = 5;
    game.goalsPlayer = 2;
    game.goalsComputer = 3;
    game.half = 2;
    // Negative values, here and in the crowd volume, check that the sign survives being written as
    // text and read back.
    game.fallCountdown = -1;
    game.crowdVolume = -700;
    std::size_t mark = rig.Mark();
    rig.Key("F2");
    EXPECT_EQ(game.screen, SCREEN_GAME_OVER);
    EXPECT_TRUE(rig.Heard(mark, "game\\say_game_over.vgz"));
    const std::string bytes = kvtest::ReadAll(rig.dir.path() + "game.dat");
    // Fourteen fields of 10 bytes each.
    ASSERT_EQ(bytes.size(), 140u);
    // Field i starts at byte i * 10 and is text ended by a zero byte. Building the string from a
    // pointer stops at that zero, so filler after it is not compared.
    auto field = [&](int i) {
      return std::string(reinterpret_cast<const char*>(&bytes[static_cast<std::size_t>(i) * 10]));
    };
    EXPECT_EQ(field(1), std::to_string(c.holder));
    EXPECT_EQ(field(5), "12");
    EXPECT_EQ(field(6), "5");
    EXPECT_EQ(field(10), "-1");
    EXPECT_EQ(field(11), "6") << "index of player 7";
    EXPECT_EQ(field(12), "-700");
    EXPECT_EQ(field(13), "3");

    // Later, from the main menu, with other values in memory.
    game.difficulty = 1;
    // Values unlike the saved ones, so that 30 minutes and difficulty 3 further down can only have
    // come from the file.
    game.matchMinutes = 45;
    game.screen = SCREEN_MAIN_MENU;
    mark = rig.Mark();
    ASSERT_TRUE(LoadSavedGame());
    // Loading uses up the save, which is why the second attempt at the end of this test finds
    // none.
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path() + "game.dat")) << "the saved game is gone";
    EXPECT_EQ(game.screen, SCREEN_MATCH);
    EXPECT_EQ(game.tickEnabled, 1);
    EXPECT_EQ(game.clockMinutes, 12);
    EXPECT_EQ(game.clockSeconds, 5);
    EXPECT_EQ(game.goalsPlayer, 2);
    EXPECT_EQ(game.goalsComputer, 3);
    EXPECT_EQ(game.half, 2);
    EXPECT_EQ(game.difficulty, 3);
    EXPECT_EQ(game.matchMinutes, 30);
    EXPECT_EQ(game.fallCountdown, -1);
    EXPECT_EQ(game.crowdVolume, -700);
    EXPECT_EQ(game.ballHolder, c.restoredHolder);
    EXPECT_TRUE(game.ownPlayers[c.controlled - 1].controlled);
    EXPECT_EQ(game.saveLocked, 0);
    rig.Tick(20);
    // The clock counts down, so it has five seconds to lose before it leaves 12:00, and 20 ticks
    // must not take it that far.
    EXPECT_EQ(game.clockMinutes, 12) << "the clock runs on from 12:05";

    // Loading again finds nothing: the main menu plays the can't-load phrase. The match is
    // left as a player leaves it (Escape, the result, the score), which brings back the menu
    // sounds the match had released.
    rig.Key("Esc");
    for (int i = 0; i < 4000 && game.screen != SCREEN_MAIN_MENU; ++i) rig.Tick(1);
    ASSERT_EQ(game.screen, SCREEN_MAIN_MENU);
    // Entry 2 of the main menu is load game.
    game.mainMenuIndex = 2;
    mark = rig.Mark();
    rig.Key("Enter");
    EXPECT_EQ(rig.Count(mark, "playwait", "menu\\cant_load_game.vgz"), 1) << rig.Trace(mark);
  }
}

// The lock is set by the attempt, not by its success: after a failed save the match goes on, but
// F2 stays dead even when the way is clear.
TEST(SavedGame, ASecondF2InTheSameMatchDoesNothingWhenTheFirstCouldNotBeWritten) {
  MatchRig rig;
  rig.KickOff();
  rig.Tick(4);
  // A directory in the way of game.dat: the save cannot be written.
  std::filesystem::create_directory(rig.dir.path() + "game.dat");
  rig.Key("F2");
  EXPECT_EQ(game.screen, SCREEN_MATCH) << "the match goes on";
  EXPECT_EQ(game.saveLocked, 1);
  // With the obstacle gone a save could be written, so the missing file below shows that the lock
  // stopped it.
  std::filesystem::remove(rig.dir.path() + "game.dat");
  rig.Key("F2");
  EXPECT_EQ(game.screen, SCREEN_MATCH);
  EXPECT_FALSE(std::filesystem::exists(rig.dir.path() + "game.dat"));
}

// Builds a valid image of a 1:0 first half with the ball at 104. It is returned as a vector, not
// the fixed array, so that the cases can change its length as well as its bytes.
std::vector<uint8_t> GoodFile() {
  SavedMatch m;
  m.passDir = 3;
  m.ballHolder = 104;
  m.goalsPlayer = 1;
  m.matchMinutes = 45;
  m.clockMinutes = 40;
  m.clockSeconds = 59;
  m.half = 1;
  m.directionCode = 8;
  m.reactionCountdown = 2;
  m.fallCountdown = 512;
  // One past the last player's index, 10 being the goalkeeper if he is number 11; loading accepts
  // it and selects nobody.
  m.controlledIndex = 11;
  m.crowdVolume = 0;
  m.difficulty = 2;
  std::array<uint8_t, kSavedGameBytes> bytes;
  // EXPECT and not ASSERT, since the fatal form of googletest can only be used in a function that
  // returns void.
  EXPECT_TRUE(EncodeSavedMatch(m, bytes));
  return {bytes.begin(), bytes.end()};
}

// Each case changes one thing in a fresh good file. Size, digits, terminators and ranges must all
// hold before the load touches the screen, while bytes behind a field's zero byte do not count.
TEST(SavedGame, CorruptOrShortFilesAreRefusedAndStaleFillerIsIgnored) {
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    bool loads;
  } cases[] = {
      {"as written", [](std::vector<uint8_t>&) {}, true},
      {"stale digits after the zero byte",
       [](std::vector<uint8_t>& b) {
         b[2] = '7';
         b[3] = '7';
         // Field 1 holds 104 in bytes 10 to 12 and its zero in byte 13, so byte 14 is filler.
         b[14] = '9';
       },
       true},
      {"139 bytes", [](std::vector<uint8_t>& b) { b.pop_back(); }, false},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, false},
      {"141 bytes", [](std::vector<uint8_t>& b) { b.push_back(0); }, false},
      {"letters", [](std::vector<uint8_t>& b) { b[0] = 'x'; }, false},
      {"no zero byte in a field",
       [](std::vector<uint8_t>& b) {
         // Fills field 2, bytes 20 to 29, with digits. They are all valid characters, but the
         // field never ends.
         for (int i = 0; i < 10; ++i) b[20 + static_cast<std::size_t>(i)] = '1';
       },
       false},
      {"difficulty 9", [](std::vector<uint8_t>& b) { b[130] = '9'; }, false},
      {"half 3", [](std::vector<uint8_t>& b) { b[70] = '3'; }, false},
      {"seconds 61",
       [](std::vector<uint8_t>& b) {
         // Field 6 is the seconds. Bytes 60 and 61 now read 61, just above the range, and the zero
         // byte keeps the field well formed, so only the range check can refuse it.
         b[60] = '6';
         b[61] = '1';
         b[62] = 0;
       },
       false},
  };
  for (const auto& c : cases) {
    RigOptions o;
    o.startMatch = false;
    MatchRig rig(o);
    std::vector<uint8_t> bytes = GoodFile();
    c.change(bytes);
    rig.dir.WriteFile("game.dat", bytes);
    game.screen = SCREEN_MAIN_MENU;
    EXPECT_EQ(LoadSavedGame(), c.loads) << c.what;
    if (!c.loads) {
      // The screen was set to the main menu just before, so a refused file must leave the player
      // there.
      EXPECT_EQ(game.screen, SCREEN_MAIN_MENU) << c.what;
      continue;
    }
    // The file says 104, and the restart goes to number 1 of that side.
    EXPECT_EQ(game.ballHolder, 101) << c.what;
    EXPECT_EQ(game.goalsPlayer, 1) << c.what;
    EXPECT_EQ(game.clockMinutes, 40) << c.what;
    EXPECT_EQ(game.difficulty, 2) << c.what;
    EXPECT_EQ(static_cast<bool>(game.ownPlayers[0].controlled), false) << c.what << ": index 11 selects nobody";
  }
}

// A won match, then a saved match is loaded: its end must not repeat the old result.
TEST(SavedGame, ARestoredMatchDoesNotInheritTheResultOfTheMatchBefore) {
  const struct {
    const char* end;
    int points;
    const char* phrase;
  } cases[] = {{"Esc", 0, "game\\say_game_over.vgz"}, {"draw", 1, "game\\say_game_over.vgz"}};
  for (const auto& c : cases) {
    RigOptions o;
    o.startMatch = false;
    MatchRig rig(o);
    std::vector<uint8_t> bytes = GoodFile();  // 1:0 in the first half
    rig.dir.WriteFile("game.dat", bytes);
    // The leftovers of a won match: 2 points, outcome code 20 and a level above the first. The
    // load must clear them, or the victory phrase would be heard at the end.
    game.matchPoints = 2;
    game.outcomeCode = 20;
    game.level = 2;
    game.screen = SCREEN_MAIN_MENU;
    ASSERT_TRUE(LoadSavedGame());
    EXPECT_EQ(game.level, 1);
    const std::size_t mark = rig.Mark();
    if (std::string(c.end) == "Esc") {
      rig.Key("Esc");
    } else {
      // The file's 1:0 becomes 1:1, and the second half is about to run out, so this case ends as
      // a draw worth 1 point.
      game.goalsComputer = game.goalsPlayer;
      game.half = 2;
      game.clockMinutes = 0;
      game.clockSeconds = 0;
      game.clockTicks = 12;
      ASSERT_TRUE(rig.TickUntil([] { return game.screen != SCREEN_MATCH; }, 400));
    }
    EXPECT_EQ(game.screen, SCREEN_GAME_OVER) << c.end;
    EXPECT_EQ(game.matchPoints, c.points) << c.end;
    EXPECT_TRUE(rig.Heard(mark, c.phrase)) << c.end << "\n" << rig.Trace(mark);
    EXPECT_FALSE(rig.Heard(mark, "game\\victory1.vgz")) << c.end;
  }
}

// The save may be deleted only after the match sounds have loaded. With a whistle missing the load
// fails and the file stays; once the sound is back, the same file loads and is then removed.
TEST(SavedGame, MissingMatchSoundsKeepTheSaveForLater) {
  RigOptions o;
  o.startMatch = false;
  MatchRig rig(o);
  rig.dir.WriteFile("game.dat", GoodFile());
  rig.dir.Remove(L1("whistle1"));
  game.screen = SCREEN_MAIN_MENU;
  EXPECT_FALSE(LoadSavedGame());
  EXPECT_TRUE(std::filesystem::exists(rig.dir.path() + "game.dat"));
  rig.dir.WriteSound(L1("whistle1"), 100);
  EXPECT_TRUE(LoadSavedGame());
  EXPECT_FALSE(std::filesystem::exists(rig.dir.path() + "game.dat"));
}

}  // namespace
