/*
 * Lists the send-score screen's sound files; an entry's position must match its value in
 * SendScoreSoundIndex.
 */
#include "game/profile/send_score_sound_table.h"

#include <array>

namespace {

const std::array<std::string, kSendScoreSoundCount> kSendScoreSounds = {
    "game\\check_connected.vgz",
    "game\\sending_score.vgz",
    "game\\say_config_first.vgz",
    "game\\not_sent.vgz",
};

}  // namespace

std::span<const std::string> SendScoreSoundNames() { return kSendScoreSounds; }
