// Keyboard routing, the tick and the screen table.
#include <array>

#include "game/match/match.h"
#include "game/partner/partner_menu.h"
#include "game/profile/send_score.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/lessons.h"
#include "game/screens/match_time.h"
#include "game/screens/screens.h"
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

bool MainMenuKeys(uint32_t key, int, int) {
  if (MainMenuKey(key)) return true;
  ExitGame();
  return false;
}

template <void (*Handler)(uint32_t)>
bool KeyOnly(uint32_t key, int, int) {
  Handler(key);
  return true;
}

template <void (*Handler)(uint32_t, int)>
bool KeyAndRepeat(uint32_t key, int repeat, int) {
  Handler(key, repeat);
  return true;
}

bool MatchKeys(uint32_t key, int repeat, int leftHand) {
  MatchKeyDown(key, repeat, leftHand);
  return true;
}

// Blank cells: partner play's screens, still to come.
const std::array<ScreenHandlers, 14> kScreens = {{
    {SCREEN_INTRO, IntroTick, IntroKeyDown, nullptr},
    {SCREEN_MAIN_MENU, MainMenuTick, MainMenuKeys, nullptr},
    {SCREEN_DIFFICULTY, DifficultyTick, KeyOnly<DifficultyKey>, nullptr},
    {SCREEN_SPEAKER_TEST, nullptr, nullptr, nullptr},
    {SCREEN_LESSONS, LessonsTick, KeyOnly<LessonsKey>, nullptr},
    {SCREEN_SCORE, ScoreTick, nullptr, nullptr},
    {SCREEN_SEND_SCORE, nullptr, KeyOnly<SendScoreKey>, nullptr},
    {SCREEN_GAME_OVER, GameOverTick, nullptr, nullptr},
    {SCREEN_MATCH, MatchTick, MatchKeys, MatchKeyUp},
    {SCREEN_PARTNER_MATCH, nullptr, nullptr, nullptr},
    {SCREEN_PARTNER_SELECT, nullptr, nullptr, nullptr},
    {SCREEN_VOICE_CHAT, nullptr, nullptr, nullptr},
    {SCREEN_PARTNER_MENU, nullptr, KeyAndRepeat<PartnerMenuKey>, nullptr},
    {SCREEN_MATCH_TIME, MatchTimeTick, KeyAndRepeat<MatchTimeKey>, nullptr},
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
