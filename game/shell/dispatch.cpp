// Keyboard routing and the tick, through the screen table.
#include "game/partner/partner.h"
#include "game/shell/game_state.h"
#include "game/shell/key_bindings.h"
#include "game/shell/screen_table.h"
#include "game/shell/shell.h"
#include "game/speech/relay.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

const ScreenHandlers* Current() { return ScreenHandlersOf(game.screen); }

}  // namespace

KeyFlags KeyFlagsOf(uint32_t high) {
  KeyFlags f;
  f.repeat = (high > 1000 && high != 0x2038 && high != 0x2138) ? 1 : 0;
  f.leftHand = (high < 50 || high == 0x2038) ? 1 : 0;
  return f;
}

namespace {

// m as translated, bound what the translation said.
bool ChatTakes(const WindowMessage& m, bool bound) {
  // A chat key moved away does nothing, and types nothing either.
  return m.kind == MessageKind::KeyDown && (!bound || IsChatKey(m.key));
}

}  // namespace

bool ChatTakesKey(const WindowMessage& pressed) {
  WindowMessage m = pressed;
  const bool bound = TranslateBoundKey(m);
  return ChatTakes(m, bound);
}

bool PreTranslateMessage(const WindowMessage& pressed) {
  // The relay's announcement is noted, then the message goes on like any other.
  if (pressed.kind == MessageKind::Registered) RelayNotify(pressed.id, pressed.wparam);
  // From here on the key is the default key the player's key stands for.
  WindowMessage m = pressed;
  const bool bound = TranslateBoundKey(m);
  if (game.chatMode) {
    if (!ChatTakes(m, bound)) return false;
    if (bound) ChatKey(m.key);
    return true;
  }
  if (!bound) return m.kind == MessageKind::KeyDown || m.kind == MessageKind::KeyUp;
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
  if (timerId == platform::kGameTimerId) PartnerLinkTick();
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
