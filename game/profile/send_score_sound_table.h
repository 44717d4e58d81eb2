#pragma once
// The send-score screen's sounds (index order). The answer phrases are slots 36
// and 37 of the number sounds.
#include <span>
#include <string>

inline constexpr int kSendScoreSoundCount = 4;

enum SendScoreSoundIndex : int {
  kSendScorePrompt = 0,
  kSendScoreSending = 1,
  kSendScoreNoProfile = 2,
  kSendScoreNotSent = 3,  // any answer but the service's "stored": the points are kept
};

[[nodiscard]] std::span<const std::string> SendScoreSoundNames();
