// Key-down flags from the rebuilt key data, and routing in and out of chat mode.
#include <gtest/gtest.h>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"
#include "game/shell/key_names.h"

namespace {

// Checks the flags KeyFlagsOf reads from the high word of the key data, the codes LookupKey gives
// for key names, and which messages PreTranslateMessage consumes. The routing tests work on the
// global game state, so each starts with ResetGameState and then sets the screen, and where it
// matters the chat mode, before sending keys.
struct FlagCase {
  const char* what;
  uint32_t high;
  int repeat;
  int leftHand;
};

TEST(KeyFlags, FollowTheKeyDataRules) {
  using platform::KeyDataHighWord;
  // The last two numbers are the expected repeat and leftHand. The second is not just the side of
  // a modifier: A at scan 30 gives 1, M at scan 50 gives 0, and a held left Shift gives 0. The two
  // special words differ only in 0x100, the extended bit.
  const FlagCase cases[] = {
      {"left Shift", KeyDataHighWord(42, false, false), 0, 1},
      {"right Shift", KeyDataHighWord(54, false, false), 0, 0},
      {"left Ctrl", KeyDataHighWord(29, false, false), 0, 1},
      {"right Ctrl (extended)", KeyDataHighWord(29, true, false), 0, 0},
      {"left Shift held", KeyDataHighWord(42, false, true), 1, 0},
      {"letter A", KeyDataHighWord(30, false, false), 0, 1},
      {"letter M (scan 50)", KeyDataHighWord(50, false, false), 0, 0},
      {"Up arrow", KeyDataHighWord(72, true, false), 0, 0},
      {"Up arrow held", KeyDataHighWord(72, true, true), 1, 0},
      {"special 0x2038", 0x2038, 0, 1},
      {"special 0x2138", 0x2138, 0, 0},
      {"exactly 1000", 1000, 0, 0},
  };
  for (const FlagCase& c : cases) {
    const KeyFlags f = KeyFlagsOf(c.high);
    EXPECT_EQ(f.repeat, c.repeat) << c.what;
    EXPECT_EQ(f.leftHand, c.leftHand) << c.what;
  }
}

TEST(KeyFlags, ScriptKeyNamesGiveRealScanCodes) {
  auto left = LookupKey("Shift", false), right = LookupKey("Shift", true);
  auto lctrl = LookupKey("Ctrl", false), rctrl = LookupKey("Ctrl", true);
  // Ends the test before an empty result is dereferenced below.
  ASSERT_TRUE(left && right && lctrl && rctrl);
  EXPECT_EQ(left->scan, 42u);
  EXPECT_EQ(right->scan, 54u);
  // The two Shifts differ in scan code, but the Ctrls are told apart by the extended bit.
  EXPECT_FALSE(lctrl->extended);
  EXPECT_TRUE(rctrl->extended);
  EXPECT_EQ(LookupKey("F12", false)->vk, 123u);
  EXPECT_EQ(LookupKey("Num7", false)->vk, 103u);
  EXPECT_EQ(LookupKey("q", false)->vk, 81u);
  // A plain number is taken as the virtual-key code itself.
  EXPECT_EQ(LookupKey("13", false)->vk, 13u);
  EXPECT_FALSE(LookupKey("Banana", false));
}

WindowMessage KeyDown(uint32_t vk, uint32_t scan) {
  WindowMessage m;
  m.kind = MessageKind::KeyDown;
  m.key = vk;
  m.keyDataHigh = platform::KeyDataHighWord(scan, false, false);
  return m;
}

// In chat mode only the chat's command keys are taken; the rest reaches the chat boxes.
TEST(KeyRouting, ChatModeLeavesTypingToTheChatBoxes) {
  ResetGameState();
  game.screen = SCREEN_INTRO;
  game.chatMode = 1;
  EXPECT_FALSE(PreTranslateMessage(KeyDown('A', 30))) << "letters go to the focused box";
  EXPECT_FALSE(PreTranslateMessage(KeyDown(17, 29))) << "Ctrl is not a chat key";
  EXPECT_EQ(game.screen, SCREEN_INTRO) << "no screen saw the Ctrl";
  EXPECT_TRUE(PreTranslateMessage(KeyDown(27, 1))) << "Esc is swallowed";
  EXPECT_TRUE(PreTranslateMessage(KeyDown(13, 28))) << "Enter sends";
  WindowMessage up = KeyDown('A', 30);
  up.kind = MessageKind::KeyUp;
  EXPECT_FALSE(PreTranslateMessage(up)) << "key-ups are not routed in chat mode";

  game.chatMode = 0;
  // The same key-up was passed over just above, so chatMode alone decides.
  EXPECT_TRUE(PreTranslateMessage(up)) << "key-ups are consumed outside chat mode";
  EXPECT_TRUE(PreTranslateMessage(KeyDown('A', 30)));
}

TEST(KeyRouting, KeysOnScreensWithoutHandlersAreConsumedAndIgnored) {
  ResetGameState();
  // 77 stands among the named screens to show that a bare number is handled alike: Enter is
  // consumed and the screen stays.
  for (uint32_t screen : {uint32_t{SCREEN_SCORE}, uint32_t{SCREEN_GAME_OVER}, uint32_t{SCREEN_SPEAKER_TEST}, 77u}) {
    game.screen = screen;
    EXPECT_EQ(dispatchKeyDown(13, 0, 0), 1);
    EXPECT_TRUE(PreTranslateMessage(KeyDown(13, 28)));
    EXPECT_EQ(game.screen, screen);
  }
}

}  // namespace
