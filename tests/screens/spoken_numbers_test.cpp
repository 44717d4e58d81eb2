// Numbers, scores and spelled texts become the right queue of recorded words.
#include <gtest/gtest.h>

#include <vector>

#include "game/screens/screens.h"
#include "game/shell/game_state.h"

namespace {

// Slots: 0..20 numbers, 20 + t for tens, 28 hundred, 29 thousand, 30 intro, 33 points, 38.. letters.
constexpr int kHundred = 28, kThousand = 29, kIntro = 30, kPoints = 33, kA = 38;

// Checks the slot numbers that the speech functions write to the shared game.speechQueue. A
// negative entry ends the queue, and a queue filled to its last place ends with the array, so both
// are read back correctly. Each filling must replace the one before and rewind speechPos, as the
// tests call one after another.
std::vector<int> Queue() {
  std::vector<int> words;
  for (int entry : game.speechQueue) {
    if (entry < 0) break;
    words.push_back(entry);
  }
  return words;
}

// Thousands are worded as a number of their own: 100500 is 1, hundred, thousand, 5, hundred. A
// zero remainder is left out, and a negative score is said as 0.
TEST(SpokenNumbers, FinalScores) {
  const struct {
    int points;
    std::vector<int> words;
  } cases[] = {
      {0, {kIntro, 0, kPoints}},
      {2, {kIntro, 2, kPoints}},
      {10, {kIntro, 10, kPoints}},
      {100, {kIntro, 1, kHundred, kPoints}},
      {12345, {kIntro, 12, kThousand, 3, kHundred, 22, 5, kPoints}},
      {25000, {kIntro, 20, 5, kThousand, kPoints}},
      {20000, {kIntro, 20, kThousand, kPoints}},
      {100500, {kIntro, 1, kHundred, kThousand, 5, kHundred, kPoints}},
      {-3, {kIntro, 0, kPoints}},
  };
  for (const auto& c : cases) {
    ResetGameState();
    game.matchPoints = c.points;
    SayScore();
    EXPECT_EQ(Queue(), c.words) << c.points << " points";
    EXPECT_EQ(game.speechPos, 0);
    EXPECT_EQ(game.tickEnabled, 1);
  }
}

// Tens slots count from twenty, so 45 is 20 + 2, then 5. Unlike a score, a bare 100 keeps its zero
// remainder as a final 0.
TEST(SpokenNumbers, NumbersPairsAndSpelling) {
  ResetGameState();
  const struct {
    int n;
    std::vector<int> words;
  } numbers[] = {{0, {0}},
                 {7, {7}},
                 {15, {15}},
                 {20, {20}},
                 {21, {20, 1}},
                 {40, {22}},
                 {45, {22, 5}},
                 {99, {27, 9}},
                 {100, {1, kHundred, 0}},
                 {200, {2, kHundred, 0}},
                 {345, {3, kHundred, 22, 5}}};
  for (const auto& c : numbers) {
    SayNumber(c.n);
    EXPECT_EQ(Queue(), c.words) << c.n;
  }
  SayTwoNumbers(3, 0);
  EXPECT_EQ(Queue(), (std::vector<int>{3, 0}));
  SayTwoNumbers(44, 59);
  EXPECT_EQ(Queue(), (std::vector<int>{22, 4, 23, 9}));

  SpellText("ab12");
  EXPECT_EQ(Queue(), (std::vector<int>{kA, kA + 1, 1, 2}));
  // A character without a slot ends the spelling, so the c is never reached; a capital is such a
  // character too.
  SpellText("ab-c");
  EXPECT_EQ(Queue(), (std::vector<int>{kA, kA + 1}));
  SpellText("Ab");
  EXPECT_TRUE(Queue().empty());
  SpellText(std::string(60, 'z'));
  EXPECT_EQ(Queue().size(), 40u) << "only the first 40 characters fit the queue";
}

TEST(SpokenNumbers, FillingAgainReplacesTheQueue) {
  ResetGameState();
  SayNumber(345);
  // Stands for a queue already partly spoken.
  game.speechPos = 2;
  SayNumber(7);
  EXPECT_EQ(Queue(), (std::vector<int>{7}));
  EXPECT_EQ(game.speechPos, 0);
  EXPECT_FALSE(AdvanceSpeech()) << "with no sounds loaded nothing plays: the queue is done";
}

}  // namespace
