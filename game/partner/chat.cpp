// The chat screen: its sounds, its keys, the lines both ways and the read-out through
// the speech relay. The controls are the main window's (platform/chat_controls.h).
#include "game/partner/chat.h"

#include "common/text/trim.h"
#include "common/text/utf8.h"

#include "game/partner/partner_match.h"
#include "game/partner/peer_link.h"
#include "game/shell/game_state.h"
#include "platform/chat_controls.h"
#include "platform/keys.h"
#include "platform/trace.h"
#include "game/speech/relay.h"

namespace {

using platform::ChatBox;

SoundHandle ChatSound(int index) { return game.chatSounds[index]; }

// The partner's link reads a line that starts with one of these as a match message (a
// goal, an out, leaving the chat): such a line travels behind one space.
bool StartsAsMessage(std::string_view text) {
  return !text.empty() && std::string_view("#~$*^&").find(text[0]) != std::string_view::npos;
}

bool RelayKnown() { return game.speechMessage != 0 && game.speechWindow != 0; }

// Every chat sound but the partner's typing loop.
void StopChatSoundsButWriting() {
  for (int i = 0; i < kChatSoundCount; ++i)
    if (i != kChatPartnerWriting) SoundStop(ChatSound(i));
}

void HideAndEmptyControls() {
  platform::ChatControlsShow(false);
  platform::ChatBoxSetText(ChatBox::History, "");
  platform::ChatBoxSetText(ChatBox::Input, "");
}

void Speak(ChatBox box) { RelaySpeak(platform::ChatBoxText(box)); }

}  // namespace

void ReleaseChatSounds() {
  SoundSetStopAll(game.chatSounds);
  SoundSetRelease(game.chatSounds, game.chatSoundsReleased);
  game.chatSoundsLoaded = 0;
}

bool EnterChat() {
  if (!SoundSetLoad(game.chatSounds, ChatSoundNames(), game.chatSoundsReleased)) return false;
  game.chatSoundsLoaded = 1;
  game.chatMode = 0;
  game.chatLineCount = 0;
  game.chatLineIndex = 0;
  game.tickEnabled = 1;
  return true;
}

void ChatTick() {
  if (game.chatMode) return;
  SoundPlay(ChatSound(kChatWelcome), 0, 0);
  game.chatMode = 1;
  platform::ChatControlsShow(true);
}

bool IsChatKey(uint32_t key) {
  switch (key) {
    case kKeyEnter:
    case kKeyEscape:
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyF3:
    case kKeyF5:
    case kKeyF6:
    case kKeyF7:
    case kKeyF8:
    case kKeyF9: return true;
    default: return false;
  }
}

void ChatKey(uint32_t key) {
  switch (key) {
    case kKeyEnter: SendChatLine(); break;
    case kKeyPageUp: ReadChatLine(-1); break;
    case kKeyPageDown: ReadChatLine(+1); break;
    case kKeyF3: LeaveChat(); break;
    case kKeyF5:
      platform::ChatBoxFocus(ChatBox::Input);
      PartnerSend(PartnerChannel::Event, "$1");
      break;
    case kKeyF6:
      platform::ChatBoxFocus(ChatBox::History);
      PartnerSend(PartnerChannel::Event, "$2");
      break;
    case kKeyF7: platform::ChatBoxSetText(ChatBox::History, ""); break;  // the stored lines stay
    case kKeyF8: SpeakInput(); break;
    case kKeyF9: ReadChatLine(0); break;
    default: break;  // Esc is swallowed
  }
}

std::string_view ChatLineToSend(std::string_view trimmed) {
  return trimmed.substr(0, text::Utf8Cut(trimmed, kChatLineMaxBytes));
}

void SendChatLine() {
  const std::string typed = platform::ChatBoxText(ChatBox::Input);
  std::string wire(text::Trim(typed));
  if (wire.empty()) return;
  const bool escaped = StartsAsMessage(wire);
  if (escaped) wire.insert(0, 1, ' ');
  wire.resize(ChatLineToSend(wire).size());
  // A line that cannot go out means the partner is gone: he is told so, and the match ends.
  if (!PartnerSendEventChecked(wire)) return;
  AppendLine("to partner: " + wire.substr(escaped ? 1 : 0));
  platform::ChatBoxSetText(ChatBox::Input, "");
}

void ChatLineArrived(const std::string& received) {
  if (!game.chatMode) return;
  std::string_view text = received;
  if (text.size() > 1 && text[0] == ' ' && StartsAsMessage(text.substr(1))) text.remove_prefix(1);
  SoundStop(ChatSound(kChatPartnerWriting));  // the partner has finished writing
  SoundPlay(ChatSound(kChatSignal), 0, 0);
  // A full list still shows and signals a line; only the read-out keys cannot reach it.
  const bool stored = game.chatLineCount < kChatLineRoom;
  if (stored) game.chatLines[static_cast<std::size_t>(game.chatLineCount++)] = std::string(text);
  platform::TraceEvent("chat_line").Str("text", text).Int("stored", stored ? 1 : 0);
  AppendLine("from partner: " + std::string(text));
}

void PartnerWritingStarted() { SoundLoop(ChatSound(kChatPartnerWriting), 0, 0); }

void PartnerWritingStopped() { SoundStop(ChatSound(kChatPartnerWriting)); }

void ReadChatLine(int step) {
  StopChatSoundsButWriting();
  if (!RelayKnown()) {
    SoundPlay(ChatSound(kChatNoSpeech), 0, 0);
    return;
  }
  if (step < 0) {
    if (game.chatLineIndex <= 0) {
      SoundPlay(ChatSound(kChatNotPreview), 0, 0);
      return;
    }
    game.chatLineIndex -= 1;
  } else if (step == 0) {
    if (game.chatLineIndex >= game.chatLineCount) {
      SoundPlay(ChatSound(kChatCantPlay), 0, 0);
      return;
    }
  } else {
    if (game.chatLineIndex + 1 >= game.chatLineCount) {
      SoundPlay(ChatSound(kChatCantPlay), 0, 0);
      return;
    }
    game.chatLineIndex += 1;
  }
  platform::ChatBoxSetText(ChatBox::History, game.chatLines[static_cast<std::size_t>(game.chatLineIndex)]);
  Speak(ChatBox::History);
}

void SpeakInput() {
  StopChatSoundsButWriting();
  if (!RelayKnown()) {
    SoundPlay(ChatSound(kChatNoSpeech), 0, 0);
    return;
  }
  const std::string typed = platform::ChatBoxText(ChatBox::Input);
  if (text::Trim(typed).empty()) {
    SoundPlay(ChatSound(kChatCantSend), 0, 0);
    return;
  }
  Speak(ChatBox::Input);  // the whole text as typed
}

void AppendLine(std::string_view text) { platform::ChatHistoryAppendLine(text); }

void LeaveChat() {
  // Also before the first tick: a partner who refused answers quickly. His echo of this
  // side's own "~" finds the match screen and does nothing.
  if (!game.chatMode && !(game.screen == SCREEN_VOICE_CHAT && game.chatSoundsLoaded)) return;
  game.tickEnabled = 0;
  game.chatMode = 0;
  (void)PartnerSend(PartnerChannel::Event, "~");  // a lost partner shows up as a closed connection
  HideAndEmptyControls();
  SoundSetStopAll(game.chatSounds);
  SoundPlayWait(ChatSound(kChatClose), 0, 0);
  PartnerMatchResume();
  ReleaseChatSounds();
}

void CloseChatForMatchEnd() {
  if (!game.chatSoundsLoaded) return;
  const bool active = game.chatMode != 0;
  game.chatMode = 0;
  HideAndEmptyControls();
  if (active) {
    SoundSetStopAll(game.chatSounds);
    SoundPlayWait(ChatSound(kChatClose), 0, 0);
  }
  ReleaseChatSounds();
}
