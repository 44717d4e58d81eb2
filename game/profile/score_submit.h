#pragma once
// The score submission: the points of the last match and the profile go to the
// service ("top1.php"), then the service says whether they made the table ("top2.php").
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/profile/profile.h"
#include "game/audio/sound.h"
#include "game/profile/send_score_sound_table.h"

// The answer phrases in the number-and-letter sounds.
inline constexpr int kMadeItSlot = 36;
inline constexpr int kNotEnoughSlot = 37;
inline constexpr std::size_t kResultReplyMax = 100000;

// What the player hears at the end of a submission.
enum class SubmitAnswer { kNothing, kSayConfigFirst, kMadeIt, kNotEnough, kNotSent };

// matchPoints as "%d", each byte plus the key byte in turn, modulo 256.
[[nodiscard]] std::string ScrambleScore(int32_t points, std::string_view scoreKey);
// The submit request: base URL, "/kickvox/top1.php?" and the percent-encoded values,
// ending with the scrambled score.
[[nodiscard]] std::string ScoreSubmitUrl(std::string_view baseUrl, const profile::Fields& fields,
                                         std::string_view login, int32_t level, int32_t difficulty, int32_t points,
                                         std::string_view scoreKey);
// The result request: the submit request with every "top1.php" made "top2.php".
[[nodiscard]] std::string ScoreResultUrl(std::string submitUrl);

// SubmitScore against the given service; sounds is the send-score screen's set.
// True when the service answered that it stored the score; matchPoints is then 0.
// Any other outcome keeps matchPoints and plays the not-sent phrase.
[[nodiscard]] bool SubmitScoreTo(std::string_view baseUrl, std::string_view scoreKey,
                                 std::span<SoundHandle, kSendScoreSoundCount> sounds, SubmitAnswer* answer = nullptr);
// Y on the send-score screen: the service and key of the installation's settings.
[[nodiscard]] bool SubmitScore(std::span<SoundHandle, kSendScoreSoundCount> sounds);
