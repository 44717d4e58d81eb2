// The player's keys.ini: which lines move a key, which are refused and why (the default
// then stays), and how a pressed key reaches the screens as the default key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/game_state.h"
#include "game/shell/key_bindings.h"
#include "game/shell/shell.h"
#include "platform/keys.h"

namespace {

// Parses short keys.ini texts with KeyBindingsParse and compares the moves and refusals that come
// back with two tables of cases. The last two tests install a parsed result with KeyBindingsSet
// and see what TranslateBoundKey and ChatTakesKey make of pressed keys. Both change the global
// game state and bindings, so each puts empty bindings back at its end. Named dereferences the
// lookup directly, so a table may hand it only names that BoundKeyByName knows.
BoundKey Named(const char* name) { return *BoundKeyByName(name); }

// The key each default key of a section is pressed as.
BoundKey PressedFor(const KeyBindings& b, KeySection s, const char* name) {
  // Moves are kept per section as pairs from the default key to the key pressed for it: after
  // "Space = X" under [match], Space gives X. A key without a pair is pressed as itself, which is
  // how a refused line shows.
  for (const KeyMove& m : b.moves[static_cast<std::size_t>(s)])
    if (m.from == Named(name)) return m.to;
  return Named(name);
}

TEST(KeyBindings, LinesThatMoveAKey) {
  // Two rows need the section judged as a whole and not line by line: "Tab = RightShift" comes
  // before the line that frees RightShift, and in the swap "Left = Right" comes before Right has
  // moved. Neither may be refused.
  const struct {
    const char* what;
    const char* text;
    KeySection section;
    const char* key;
    const char* pressed;
  } cases[] = {
      {"a letter", "[match]\nSpace = X\n", KeySection::kMatch, "Space", "X"},
      {"any case, blanks and comments", "# mine\n[ match ]\n; K for the right Ctrl\n  rightctrl   =   k  \n",
       KeySection::kMatch, "RightCtrl", "K"},
      {"onto a side of Shift", "[match]\nTab = RightShift\nRightShift = F11\n", KeySection::kMatch, "Tab",
       "RightShift"},
      {"two keys swapped", "[match]\nLeft = Right\nRight = Left\n", KeySection::kMatch, "Right", "Left"},
      {"a key of the menus", "[menus]\nUp = W\nDown = S\n", KeySection::kMenus, "Down", "S"},
      {"a chat key onto a function key", "[chat]\nF9 = F12\n", KeySection::kChat, "F9", "F12"},
      {"a chat key onto Tab, which never types", "[chat]\nF5 = Tab\n", KeySection::kChat, "F5", "Tab"},
      {"a key of the match is free in the menus", "[menus]\nSpace = Left\n", KeySection::kMenus, "Space", "Left"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> refusals;
    const KeyBindings b = KeyBindingsParse(c.text, refusals);
    EXPECT_EQ(PressedFor(b, c.section, c.key), Named(c.pressed)) << c.what;
    EXPECT_TRUE(refusals.empty()) << c.what << ": " << (refusals.empty() ? "" : refusals[0]);
  }
}

TEST(KeyBindings, RefusedLinesSayWhyAndKeepTheDefault) {
  const struct {
    const char* what;
    const char* text;
    const char* said;  // part of the one line on standard error
    KeySection section;
    const char* key;  // still its own default afterwards (or moved by an earlier line)
    // Null means the key is still pressed as itself. The row that moves Space twice sets it,
    // because X from the first line must survive the refusal of Z.
    const char* pressed = nullptr;
  } cases[] = {
      {"unknown new key", "[match]\nSpace = Banana\n", "Banana is not a key name; Space stays", KeySection::kMatch,
       "Space"},
      {"F10 belongs to the window", "[match]\nSpace = F10\n", "F10 is not a key name", KeySection::kMatch, "Space"},
      {"a key the section does not have", "[match]\nQ = W\n", "Q is not a key of the match; nothing moved",
       KeySection::kMatch, "Q"},
      {"a key another key holds", "[match]\nSpace = Left\n", "Left is already a key of the match; Space stays",
       KeySection::kMatch, "Space"},
      {"two keys onto one: the later gives way", "[match]\nB = K\nD = K\n",
       "\"D = K\" refused: K is already a key of the match (moved there for B); D stays", KeySection::kMatch, "D"},
      {"a moved key's default comes back", "[match]\nLeft = Banana\nSpace = Left\n", "\"Space = Left\" refused",
       KeySection::kMatch, "Space"},
      {"moved twice: the first line holds", "[match]\nSpace = X\nSpace = Z\n",
       "Space is already moved on line 2, which holds", KeySection::kMatch, "Space", "X"},
      {"a letter would not type in the chat", "[chat]\nF9 = R\n", "R types or moves in the chat box; F9 stays",
       KeySection::kChat, "F9"},
      {"nor would an arrow move the caret", "[chat]\nEnter = Left\n", "Left types or moves", KeySection::kChat,
       "Enter"},
      {"plain Ctrl names no side", "[match]\nCtrl = K\n", "Ctrl is not a key of the match", KeySection::kMatch,
       "LeftCtrl"},
      {"an unknown section", "[game]\nSpace = X\n", "[game] is not a section of keys", KeySection::kMatch, "Space"},
      {"before any section", "Space = X\n", "stands before [menus], [match] or [chat]", KeySection::kMatch, "Space"},
      {"not a binding", "[match]\nSpace X\n", "is not \"key = key\"", KeySection::kMatch, "Space"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> refusals;
    const KeyBindings b = KeyBindingsParse(c.text, refusals);
    // back() on an empty vector is undefined, so a row without a refusal ends the test here.
    ASSERT_FALSE(refusals.empty()) << c.what;
    // Only the last refusal is compared. After "Left = Banana" is refused, Left keeps its default,
    // so "Space = Left" collides with it, and that second message is the one the row expects.
    EXPECT_NE(refusals.back().find(c.said), std::string::npos) << c.what << ": " << refusals.back();
    for (const std::string& r : refusals) EXPECT_EQ(r.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(PressedFor(b, c.section, c.key), Named(c.pressed ? c.pressed : c.key)) << c.what;
  }
}

WindowMessage Message(MessageKind kind, const char* name) {
  const KeyInfo k = KeyInfoOf(Named(name));
  WindowMessage m;
  m.kind = kind;
  m.key = k.vk;
  // The third argument sets the was-already-down bit, which Win32 key data carries on a release;
  // 0x8000, added below, marks the release itself.
  m.keyDataHigh = platform::KeyDataHighWord(k.scan, k.extended, kind == MessageKind::KeyUp);
  if (kind == MessageKind::KeyUp) m.keyDataHigh |= 0x8000u;
  return m;
}

TEST(KeyBindings, APressedKeyReachesTheScreenAsTheDefaultKey) {
  std::vector<std::string> refusals;
  // The match lines form a chain: K stands for the right Ctrl, and the right Ctrl for the left
  // Shift. A key must be translated only once, or K would run on to Shift.
  KeyBindingsSet(KeyBindingsParse("[match]\nRightCtrl = K\nLeftShift = RightCtrl\n[menus]\nUp = W\n", refusals));
  ASSERT_TRUE(refusals.empty());
  game.screen = SCREEN_MATCH;
  game.chatMode = 0;
  game.helpShown = 0;

  WindowMessage m = Message(MessageKind::KeyDown, "K");
  ASSERT_TRUE(TranslateBoundKey(m));
  EXPECT_EQ(m.key, kKeyCtrl);
  // Both Ctrl keys share one virtual-key code, so the side shows only in the key data, which must
  // be rewritten along with the key.
  EXPECT_EQ(KeyFlagsOf(m.keyDataHigh).leftHand, 0) << "K is the right Ctrl";
  m = Message(MessageKind::KeyDown, "RightCtrl");
  ASSERT_TRUE(TranslateBoundKey(m));
  EXPECT_EQ(m.key, kKeyShift);
  EXPECT_EQ(KeyFlagsOf(m.keyDataHigh).leftHand, 1) << "right Ctrl is now the left Shift";
  m = Message(MessageKind::KeyUp, "K");
  ASSERT_TRUE(TranslateBoundKey(m));
  EXPECT_EQ(m.key, kKeyCtrl);
  EXPECT_NE(m.keyDataHigh & 0x8000u, 0u) << "a release stays a release";
  m = Message(MessageKind::KeyDown, "LeftShift");
  EXPECT_FALSE(TranslateBoundKey(m)) << "a key moved away does nothing";
  m = Message(MessageKind::KeyDown, "W");
  // True does not mean that the key was changed: W is unmoved in [match] and comes out as W.
  ASSERT_TRUE(TranslateBoundKey(m));
  EXPECT_EQ(m.key, static_cast<uint32_t>('W')) << "the menus' W is not the match's";

  game.helpShown = 1;  // the help pages are a menu
  m = Message(MessageKind::KeyDown, "W");
  ASSERT_TRUE(TranslateBoundKey(m));
  EXPECT_EQ(m.key, kKeyUp);
  game.helpShown = 0;
  // The installed bindings outlive the test, so empty ones go back in for whatever runs next in
  // this process.
  KeyBindingsSet({});
}

TEST(KeyBindings, InTheChatAMovedKeyIsTheChatsAndLettersStillType) {
  std::vector<std::string> refusals;
  KeyBindingsSet(KeyBindingsParse("[chat]\nF9 = F12\nEnter = Tab\n", refusals));
  ASSERT_TRUE(refusals.empty());
  game.chatMode = 1;
  // F9 and Enter were moved away, so they are still taken but stand for nothing: taken is true and
  // reaches is 0. For R and Space, which are not taken, the translation is not checked.
  const struct {
    const char* key;
    bool taken;
    uint32_t reaches;  // the chat key it stands for, when taken and not moved away
  } cases[] = {
      {"F12", true, kKeyF9}, {"Tab", true, kKeyEnter}, {"F9", true, 0},     {"Enter", true, 0},
      {"F5", true, kKeyF5},  {"R", false, 0},          {"Space", false, 0},
  };
  for (const auto& c : cases) {
    const WindowMessage pressed = Message(MessageKind::KeyDown, c.key);
    EXPECT_EQ(ChatTakesKey(pressed), c.taken) << c.key;
    WindowMessage m = pressed;
    const bool bound = TranslateBoundKey(m);
    if (c.reaches) {
      EXPECT_TRUE(bound && m.key == c.reaches) << c.key;
    } else if (c.taken) {
      EXPECT_FALSE(bound) << c.key << " was moved away";
    }
  }
  game.chatMode = 0;
  KeyBindingsSet({});
}

}  // namespace
