#pragma once
// The send-score screen: a prompt, then Y sends the points of the last match.
#include <cstdint>

[[nodiscard]] bool EnterSendScore();
bool SendScoreKey(uint32_t key, int repeat, int leftHand);  // always true
