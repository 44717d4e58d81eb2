#include "game/profile/send_score.h"

#include <span>

#include "game/profile/score_submit.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"

namespace {

constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyN = 78;
constexpr uint32_t kKeyY = 89;

std::span<SoundHandle, kSendScoreSoundCount> Sounds() {
  return std::span<SoundHandle, kSendScoreSoundCount>(game.sendScoreSounds, kSendScoreSoundCount);
}

void Leave() {
  SoundSetStopAll(Sounds());
  SoundSetRelease(Sounds(), game.sendScoreReleased);
  ReturnToMainMenu();
}

}  // namespace

bool EnterSendScore() {
  if (!SoundSetLoad(Sounds(), SendScoreSoundNames(), game.sendScoreReleased)) return false;
  SoundPlay(game.sendScoreSounds[0], 0, 0);
  return true;
}

void SendScoreKey(uint32_t key) {
  if (key == kKeyEscape || key == kKeyN) return Leave();
  if (key != kKeyY) return;
  SoundSetStopAll(Sounds());
  [[maybe_unused]] const bool sent = SubmitScore(Sounds());
  Leave();
}
