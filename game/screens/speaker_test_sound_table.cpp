/*
 * Supplies the fixed positions, volumes and paths of the test phrases. The farthest ones lie about
 * 9.4 units away, just inside the minimum distance of 10.
 */
#include "game/screens/speaker_test_sound_table.h"

#include <array>

namespace {

const std::array<SpeakerTestEntry, kSpeakerTestSoundCount> kSpeakerTest = {{
    {"TestSpk\\f_left.vgz", -1.0f, 0.0f, 5.0f, -100},    // front left
    {"TestSpk\\f_right.vgz", 1.0f, 0.0f, 5.0f, -110},    // front right
    {"TestSpk\\f_left1.vgz", -8.0f, 0.0f, -5.0f, -120},  // rear left
    {"TestSpk\\f_right1.vgz", 8.0f, 0.0f, -5.0f, -180},  // rear right
}};

}  // namespace

std::span<const SpeakerTestEntry> SpeakerTestEntries() { return kSpeakerTest; }
