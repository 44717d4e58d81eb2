#include "game/speech/relay.h"

#include <string>

#include "game/shell/game_state.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/player_folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/trace.h"

void RelayRegister() {
  game.speechMessage = platform::RegisterWindowMessageId(kRelayMessageName);
  game.speechWindow = 0;
}

void RelayStart() {
  game.speechWindow = platform::FindWindowByTitle(kRelayWindowTitle);
  if (game.speechWindow != 0) return;
  // A parked relay (speech switched off for everyone, or for this player alone) is
  // simply not found: no relay, no notice.
  const bool offForMe = !game.configDir.empty() && platform::FileExists(game.configDir + platform::kSpeechOffFileName);
  const std::string path = offForMe ? std::string() : platform::ResolveGamePath(game.helperDir, kRelayProgram);
  bool launched = !path.empty() && platform::ProcessLaunchHidden(path);
  platform::TraceEvent("relay_launch").Int("ok", launched ? 1 : 0);
}

void RelayNotify(uint32_t message, uintptr_t wparam) {
  if (game.speechMessage == 0 || message != game.speechMessage) return;
  if (wparam == kRelaySpeak) {
    game.speechWindow = platform::FindWindowByTitle(kRelayWindowTitle);
  } else if (wparam == kRelayGone) {
    game.speechWindow = 0;
  } else {
    return;
  }
  platform::TraceEvent("relay_notify")
      .Int("code", static_cast<int64_t>(wparam))
      .Int("known", game.speechWindow != 0 ? 1 : 0);
}

void RelaySpeak(std::string_view text) {
  // The player's own text comes back to the clipboard once the relay has read ours: the
  // request is sent, which returns when the relay's paste is done (the same code 1 the
  // silencing sends). When it cannot be delivered, our text stays for a relay still on its way.
  const std::string players = platform::ClipboardText();
  platform::ClipboardSetText(text);
  const bool read = platform::SendWindowMessage(game.speechWindow, game.speechMessage, kRelaySpeak, 0);
  if (read && !players.empty()) platform::ClipboardSetText(players);
  platform::TraceEvent("speak").Str("text", text);
}

void RelaySilence() {
  platform::ClipboardSetText(" ");
  if (game.speechWindow != 0) platform::SendWindowMessage(game.speechWindow, game.speechMessage, kRelaySpeak, 0);
  platform::TraceMark("relay_silence");
}

void RelayStop() {
  if (game.speechMessage != 0 && game.speechWindow != 0)
    platform::PostWindowMessage(game.speechWindow, game.speechMessage, kRelayQuit, 0);
  platform::TraceMark("relay_stop");
}
