/*
 * Builds the list of help recordings once, during static initialisation.
 */
#include "game/screens/help_sound_table.h"

#include <array>
#include <cstdio>

namespace {

std::array<std::string, kHelpSoundCount> MakeHelpNames() {
  std::array<std::string, kHelpSoundCount> names;
  names[0] = "help\\help_arrows.vgz";
  char name[32];
  // With 18 records this fills slots 1 to 16 and leaves 17 for the return phrase. The longest name
  // has 18 characters, well within the buffer.
  for (int record = 1; record <= kHelpSoundCount - 2; ++record) {
    std::snprintf(name, sizeof name, "help\\level1\\%d.vgz", record);
    names[record] = name;
  }
  names[kHelpSoundCount - 1] = "help\\return_to_game.vgz";
  return names;
}

const std::array<std::string, kHelpSoundCount> kHelpSounds = MakeHelpNames();

}  // namespace

std::span<const std::string> HelpSoundNames() { return kHelpSounds; }
