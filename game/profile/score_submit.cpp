/*
 * Sends the points of the last match to the score service and plays a phrase for the outcome.
 * SubmitScore takes the address and key from the settings, and SubmitScoreTo does the work: it
 * reads the profile, enters and leaves the waiting list, sends the score and then asks how it
 * ranked. The order matters, because each step relies on the one before it. game.matchPoints is
 * cleared only once the score is stored, so a failed attempt can be repeated.
 */
#include "game/profile/score_submit.h"

#include "game/shell/game_state.h"
#include "game/shell/settings.h"
#include "game/partner/partner.h"
#include "game/shell/service_request.h"
#include "platform/http.h"

namespace {

// Reply limit for the requests whose body is either ignored or compared with "0"; the result
// request has its own, much larger limit.
constexpr std::size_t kStoredReplyMax = 16;

// Cuts off the "sending" phrase, which is started without waiting, so that it does not run into
// the outcome phrase.
void StopAll(std::span<SoundHandle, kSendScoreSoundCount> sounds) {
  for (SoundHandle h : sounds) SoundStop(h);
}

}  // namespace

std::string ScrambleScore(int32_t points, std::string_view scoreKey) {
  std::string text = std::to_string(points);
  // Without a key the plain digits are returned, which also keeps the modulo below from dividing
  // by zero.
  if (scoreKey.empty()) return text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // 120 with the key "AB" gives 49+65, 50+66 and 48+65, that is 114, 116 and 113, or "rtq". The
    // casts make bytes above 127 count as 128 to 255 and not as negative numbers.
    const auto sum = static_cast<unsigned char>(text[i]) + static_cast<unsigned char>(scoreKey[i % scoreKey.size()]);
    text[i] = static_cast<char>(static_cast<unsigned char>(sum & 0xff));
  }
  return text;
}

std::string ScoreSubmitUrl(std::string_view baseUrl, const profile::Fields& fields, std::string_view login,
                           int32_t level, int32_t difficulty, int32_t points, std::string_view scoreKey) {
  using platform::PercentEncode;
  std::string url(baseUrl);
  url += "/kickvox/top1.php?id=" + PercentEncode(login);
  url += "&first_name=" + PercentEncode(fields.firstName);
  url += "&last_name=" + PercentEncode(fields.lastName);
  url += "&addr=" + PercentEncode(fields.email);
  url += "&country=" + PercentEncode(fields.login);
  url += "&level=" + std::to_string(level);
  url += "&d_level=" + std::to_string(difficulty);
  // Scrambled bytes can take any value, '&' and '%' among them, so they are encoded after
  // scrambling or they could split the query.
  url += "&score=" + PercentEncode(ScrambleScore(points, scoreKey));
  return url;
}

std::string ScoreResultUrl(std::string submitUrl) {
  constexpr std::string_view kFrom = "top1.php";
  constexpr std::string_view kTo = "top2.php";
  for (auto at = submitUrl.find(kFrom); at != std::string::npos; at = submitUrl.find(kFrom, at + kTo.size())) {
    submitUrl.replace(at, kFrom.size(), kTo);
  }
  return submitUrl;
}

bool SubmitScoreTo(std::string_view baseUrl, std::string_view scoreKey,
                   std::span<SoundHandle, kSendScoreSoundCount> sounds, SubmitAnswer* answer) {
  SubmitAnswer heard = SubmitAnswer::kNothing;
  // Each return below goes through here, so a caller that passed an answer pointer always gets a
  // value, and a null pointer is simply skipped.
  const auto finish = [&](bool result) {
    if (answer) *answer = heard;
    return result;
  };
  profile::Fields fields;
  if (!profile::ProfileLoadFields(game.configDir, fields)) {
    SoundPlayWait(sounds[kSendScoreNoProfile], 0, 0);
    heard = SubmitAnswer::kSayConfigFirst;
    return finish(false);
  }
  // Kept for the result request too, which is derived from this string and so carries the same
  // values.
  const std::string submitUrl =
      ScoreSubmitUrl(baseUrl, fields, game.playerLogin, game.level, game.difficulty, game.matchPoints, scoreKey);
  SoundPlay(sounds[kSendScoreSending], 0, 0);

  // The service takes a score only from the address this installation last entered
  // the waiting list from: a player who never plays a partner enters and leaves it here.
  platform::HttpReply reply;
  (void)ServiceGet(
      ServiceWaitUrl(baseUrl, game.playerLogin, GameSettings().installationId, fields.firstName, fields.lastName),
      kStoredReplyMax, reply);
  (void)ServiceGet(ServiceRemoveUrl(baseUrl, game.playerLogin), kStoredReplyMax, reply);
  // Only the service's "stored" reply (200 with the body "0") delivers the score: any
  // refusal, error or silence keeps the points to be sent again, and the player hears so.
  if (!ServiceGet(submitUrl, kStoredReplyMax, reply) || reply.status != 200 || reply.body != "0") {
    StopAll(sounds);
    SoundPlayWait(sounds[kSendScoreNotSent], 0, 0);
    heard = SubmitAnswer::kNotSent;
    return finish(false);
  }

  // The score is already stored here, so a failure of this request changes only what is heard, not
  // the return value. An empty body means it missed the table, and a first character from 1 to 9
  // means it made it. Anything else plays no answer phrase and leaves kNothing.
  if (ServiceGet(ScoreResultUrl(submitUrl), kResultReplyMax, reply)) {
    if (reply.body.empty()) {
      StopAll(sounds);
      SoundPlayWait(game.numberSounds[kNotEnoughSlot], 0, 0);
      heard = SubmitAnswer::kNotEnough;
    } else if (reply.body[0] >= '1' && reply.body[0] <= '9') {
      StopAll(sounds);  // "sending" gives way to the answer
      SoundPlayWait(game.numberSounds[kMadeItSlot], 0, 0);
      heard = SubmitAnswer::kMadeIt;
    }
  }
  // With zero points the main menu does not open the send-score screen, so a stored score is not
  // sent a second time.
  game.matchPoints = 0;
  return finish(true);
}

bool SubmitScore(std::span<SoundHandle, kSendScoreSoundCount> sounds) {
  const Settings& s = GameSettings();
  return SubmitScoreTo(s.serviceUrl, s.scoreKey, sounds);
}
