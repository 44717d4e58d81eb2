#pragma once
// The chat screen's sounds (index order).
#include <span>
#include <string>

inline constexpr int kChatSoundCount = 9;

enum ChatSoundIndex : int {
  kChatWelcome = 0,
  kChatCantSend = 1,
  kChatLostConnection = 2,  // loaded, not played by the chat
  kChatClose = 3,
  kChatPartnerWriting = 4,
  kChatCantPlay = 5,
  kChatSignal = 6,
  kChatNoSpeech = 7,
  kChatNotPreview = 8,
};

[[nodiscard]] std::span<const std::string> ChatSoundNames();
