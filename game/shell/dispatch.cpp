// Keyboard routing, the tick and the screen table.
#include <array>

#include "game/match/match.h"
#include "game/screens/intro.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "game/speech/relay.h"
#include "platform/window.h"

namespace {

constexpr uint32_t kKeyF1 = 112;

struct ScreenHandlers {
  uint32_t screen;
  void (*tick)();
  // False asks for the program to close (only the main menu's quit does).
  bool (*keyDown)(uint32_t key, int repeat, int leftHand);
  void (*keyUp)(uint32_t key);
};

bool IntroKeyDown(uint32_t key, int, int) {
  IntroKey(key);
  return true;
}

bool MatchKeys(uint32_t key, int repeat, int leftHand) {
  MatchKeyDown(key, repeat, leftHand);
  return true;
}

// Blank cells are filled by the screens as they arrive.
const std::array<ScreenHandlers, 14> kScreens = {{
    {SCREEN_INTRO, IntroTick, IntroKeyDown, nullptr},
    {SCREEN_MAIN_MENU, nullptr, nullptr, nullptr},
    {SCREEN_DIFFICULTY, nullptr, nullptr, nullptr},
    {SCREEN_SPEAKER_TEST, nullptr, nullptr, nullptr},
    {SCREEN_LESSONS, nullptr, nullptr, nullptr},
    {SCREEN_SCORE, nullptr, nullptr, nullptr},
    {SCREEN_SEND_SCORE, nullptr, nullptr, nullptr},
    {SCREEN_GAME_OVER, nullptr, nullptr, nullptr},
    {SCREEN_MATCH, MatchTick, MatchKeys, MatchKeyUp},
    {SCREEN_PARTNER_MATCH, nullptr, nullptr, nullptr},
    {SCREEN_PARTNER_SELECT, nullptr, nullptr, nullptr},
    {SCREEN_VOICE_CHAT, nullptr, nullptr, nullptr},
    {SCREEN_PARTNER_MENU, nullptr, nullptr, nullptr},
    {SCREEN_MATCH_TIME, nullptr, nullptr, nullptr},
}};

const ScreenHandlers* Current() {
  for (const ScreenHandlers& s : kScreens)
    if (s.screen == game.screen) return &s;
  return nullptr;
}

// Keys the chat boxes leave to the game while chat mode is on.
bool IsChatCommandKey(uint32_t key) {
  switch (key) {
    case 13: case 27: case 33: case 34: case 114: case 116: case 117: case 118: case 119: case 120:
      return true;
    default:
      return false;
  }
}

void ChatCommandKey(uint32_t key) {
  if (key == 27) return;  // Esc is swallowed in chat mode
  // The chat commands arrive with partner chat.
}

}  // namespace

KeyFlags KeyFlagsOf(uint32_t high) {
  KeyFlags f;
  f.repeat = (high > 1000 && high != 0x2038 && high != 0x2138) ? 1 : 0;
  f.leftHand = (high < 50 || high == 0x2038) ? 1 : 0;
  return f;
}

bool PreTranslateMessage(const WindowMessage& m) {
  // The relay's announcement is noted, then the message goes on like any other.
  if (m.kind == MessageKind::Registered) RelayNotify(m.id, m.wparam);
  if (game.chatMode) {
    if (m.kind == MessageKind::KeyDown && IsChatCommandKey(m.key)) {
      ChatCommandKey(m.key);
      return true;
    }
    return false;
  }
  if (m.kind == MessageKind::KeyDown) {
    const KeyFlags f = KeyFlagsOf(m.keyDataHigh);
    // F1 is the help request; the key itself is still routed like any other.
    if (m.key == kKeyF1 && !f.repeat) WinHelp();
    if (dispatchKeyDown(m.key, f.repeat, f.leftHand) == 0) platform::WindowClose();
    return true;
  }
  if (m.kind == MessageKind::KeyUp) {
    dispatchKeyUp(m.key);
    return true;
  }
  return false;
}

void OnTimer(int timerId) {
  if (!game.tickEnabled) return;
  if (timerId == platform::kGameTimerId) dispatchTick();
}

void dispatchTick() {
  const ScreenHandlers* s = Current();
  if (s && s->tick) s->tick();
}

int dispatchKeyDown(uint32_t key, int repeat, int leftHand) {
  const ScreenHandlers* s = Current();
  if (s && s->keyDown) return s->keyDown(key, repeat, leftHand) ? 1 : 0;
  return 1;
}

void dispatchKeyUp(uint32_t key) {
  const ScreenHandlers* s = Current();
  if (s && s->keyUp) s->keyUp(key);
}
