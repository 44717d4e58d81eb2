#pragma once
// The chat screen between two partners, opened from the networked match: lines typed
// into the input box go to the partner, the partner's lines arrive with a signal and
// are read out through the speech relay.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/partner/partner.h"

// Loads the chat sounds and starts the chat afresh; false when a sound is missing. The
// caller then sets the screen.
[[nodiscard]] bool EnterChat();
// F3 or the partner's "~": back into the match, the partner told.
void LeaveChat();
// The end of the match while the chat is open: the controls and sounds go, no resume.
void CloseChatForMatchEnd();
// Stops and releases the chat sounds, once however often it is called.
void ReleaseChatSounds();

void ChatLineArrived(const std::string& text);
void PartnerWritingStarted();
void PartnerWritingStopped();

// The parts of the chat keys, named as the screen's operations.
void SendChatLine();
void ReadChatLine(int step);
void SpeakInput();
void AppendLine(std::string_view text);

// The longest line a send carries (the 1000-byte send buffer with its terminator).
inline constexpr std::size_t kChatLineMaxBytes = 999;
// The line as sent: cut at kChatLineMaxBytes, never inside a UTF-8 character.
[[nodiscard]] std::string_view ChatLineToSend(std::string_view trimmed);
