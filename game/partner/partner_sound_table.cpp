/*
 * Supplies the file names that EnterPartnerPlay loads into game.partnerSounds, as a view of one
 * constant array.
 */
#include "game/partner/partner_sound_table.h"

#include <array>

namespace {

// Position is the PartnerSoundIndex value: index 10, bgrn.vgz, is kPartnerBackground. Too few
// names would still compile, leaving empty ones at the end.
const std::array<std::string, kPartnerSoundCount> kPartnerSounds = {
    "level3\\keys.vgz",        "level3\\not_partner.vgz",  "level3\\partner.vgz",
    "level3\\return.vgz",      "level3\\cant_connect.vgz", "level3\\not_url.vgz",
    "level3\\not_partner.vgz", "level3\\error.vgz",        "level3\\cant_connect_to_partner.vgz",
    "level3\\your_self.vgz",   "menu\\bgrn.vgz",           "level3\\wait_answer.vgz",
    "level3\\question.vgz",    "level3\\no.vgz",           "level2\\lost_connection.vgz",
    "level3\\withdrawn.vgz",   "level3\\ports_taken.vgz",
};

}  // namespace

std::span<const std::string> PartnerSoundNames() { return kPartnerSounds; }
