// The end of a match: the result phrase by outcome, then the final score; a missing
// phrase goes on to the score at once instead of waiting for ever.
#include <gtest/gtest.h>

#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "tests/screens/menu_fixture.h"

namespace {

// Drives the end of a match in process by calling the game's own start-up, paint and timer
// handlers under virtual time. Set-up writes the sounds, resets the global state and starts the
// game, while a sink parses each trace line into one growing list. A test then sets screen,
// outcome and points by hand, calls AnnounceGameOver and compares the sounds traced after a mark
// taken beforehand, so that start-up sounds do not count.
class GameOver : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::WriteMenuFiles(dir);
    ResetGameState();
    platform::VirtualReset(dir.path(), 1);
    platform::TraceSetSink([this](const std::string& line) { trace.push_back(testkit::ParseTraceLine(line)); });
    OnInitDialog();
    OnPaint();
  }
  void TearDown() override {
    OnDestroy();
    // The sink captures this, so it must be cleared before the fixture dies; it stays set until
    // OnDestroy has returned.
    platform::TraceSetSink({});
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      OnTimer(1);
      platform::VirtualAdvance(50);
    }
  }
  std::vector<std::string> PlayedSince(std::size_t from) const {
    std::vector<std::string> names;
    for (std::size_t i = from; i < trace.size(); ++i)
      if (trace[i].ev == "play") names.push_back(trace[i].Str("name"));
    return names;
  }
  testkit::GameDir dir;
  std::vector<testkit::TraceLine> trace;
};

TEST_F(GameOver, ResultPhraseThenTheScoreThenTheMainMenu) {
  const struct {
    int outcome;
    int points;
    const char* phrase;
  } cases[] = {{20, 2, "game\\victory1.vgz"},
               {30, 0, "game\\victory2.vgz"},
               {10, 1, "game\\say_game_over.vgz"},
               {40, 2, "game\\victory3.vgz"},
               {50, 1, "level2\\drawn.vgz"}};
  for (const auto& c : cases) {
    const std::size_t from = trace.size();
    game.screen = SCREEN_GAME_OVER;
    game.outcomeCode = c.outcome;
    game.matchPoints = c.points;
    // Locked beforehand, so that the zero expected below can only come from AnnounceGameOver: no
    // tick has run by then.
    game.saveLocked = 1;
    AnnounceGameOver();
    EXPECT_EQ(game.saveLocked, 0);
    // Forty ticks of 50 ms make 2000 ms of virtual time, in which four phrases of 100 ms end and
    // the main menu returns.
    Ticks(40);
    const std::vector<std::string> played = PlayedSince(from);
    ASSERT_GE(played.size(), 4u) << c.phrase;
    EXPECT_EQ(played[0], c.phrase);
    EXPECT_EQ(played[1], "score\\say_final_score.vgz");
    EXPECT_EQ(played[2], "score\\" + std::to_string(c.points) + ".vgz");
    EXPECT_EQ(played[3], "score\\say_points.vgz");
    EXPECT_EQ(game.screen, SCREEN_MAIN_MENU) << c.phrase;
    EXPECT_EQ(game.endSound, nullptr);
  }
}

TEST_F(GameOver, MissingPhraseGoesOnToTheScoreAtOnce) {
  dir.Remove("game\\victory1.vgz");
  game.screen = SCREEN_GAME_OVER;
  game.outcomeCode = 20;
  game.matchPoints = 2;
  const std::size_t from = trace.size();
  AnnounceGameOver();
  // No tick runs before this check, so the move to the score happens inside AnnounceGameOver
  // itself.
  EXPECT_EQ(game.screen, SCREEN_SCORE);
  EXPECT_EQ(PlayedSince(from), (std::vector<std::string>{"score\\say_final_score.vgz"}));
}

}  // namespace
