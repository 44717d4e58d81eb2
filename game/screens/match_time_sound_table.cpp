/*
 * Keeps the sound paths in menu order and lends them out as a read-only view that stays valid
 * until exit.
 */
#include "game/screens/match_time_sound_table.h"

#include <array>

namespace {

const std::array<std::string, kMatchTimeSoundCount> kMatchTimeSounds = {
    "level6\\arrows.vgz", "level6\\45.vgz", "level6\\40.vgz", "level6\\35.vgz",
    "level6\\30.vgz",     "level6\\25.vgz", "level6\\20.vgz", "level6\\return.vgz",
};

}  // namespace

std::span<const std::string> MatchTimeSoundNames() { return kMatchTimeSounds; }
