// The one way a screen changes.
#include "game/shell/game_state.h"
#include "game/shell/screen_table.h"
#include "game/shell/shell.h"
#include "platform/trace.h"

// Records and traces a change of screen, doing nothing when it is already current; EnterScreen
// runs the enter handler even then.
void SwitchScreen(uint32_t screen) {
  if (game.screen == screen) return;
  game.screen = screen;
  platform::TraceEvent("screen").Int("screen", screen);
}

bool EnterScreen(uint32_t screen) {
  SwitchScreen(screen);
  const ScreenHandlers* s = ScreenHandlersOf(game.screen);
  // A screen without a table row or an enter handler counts as entered.
  return !s || !s->enter || s->enter();
}
