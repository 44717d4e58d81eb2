/*
 * Asks for confirmation before the last match's points are sent. EnterSendScore loads the sounds
 * and plays the prompt, then SendScoreKey waits for Y, N or Escape. All three end in Leave, which
 * releases the sounds and returns to the main menu.
 */
#include "game/profile/send_score.h"

#include <span>

#include "game/profile/score_submit.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "platform/keys.h"

namespace {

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

bool SendScoreKey(uint32_t key, int, int) {
  if (key == kKeyEscape || key == kKeyN) {
    Leave();
    return true;
  }
  if (key != kKeyY) return true;
  SoundSetStopAll(Sounds());
  // The result is not needed, since the outcome has been spoken and the screen closes either way.
  [[maybe_unused]] const bool sent = SubmitScore(Sounds());
  Leave();
  return true;
}
