// Which game files are speech or cues: the manifest's entries of those kinds, read by the build.
#include "game/audio/mix_roles.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace {

struct Role {
  std::string_view name;
  platform::AudioMix mix;
};

// Entries must be lower case and in ascending order of name, because MixRoleOf searches them by
// halves with a lowered name.
constexpr Role kRoles[] = {
#include "mix_roles.inc"
};

// The crowd and the menu music, lower case.
constexpr std::string_view kCrowd[] = {
    "level1\\apl1.vgz",  "level1\\apl2.vgz", "level1\\back.vgz", "level1\\bgrn1.vgz", "level1\\bgrn2.vgz",
    "level1\\bgrn3.vgz", "level1\\e1.vgz",   "level1\\e10.vgz",  "level1\\e2.vgz",    "level1\\e3.vgz",
    "level1\\e4.vgz",    "level1\\e5.vgz",   "level1\\e6.vgz",   "level1\\e7.vgz",    "level1\\e8.vgz",
    "level1\\e9.vgz",    "level1\\miss.vgz"};
constexpr std::string_view kMusic = "menu\\bgrn.vgz";

std::string Lower(std::string_view name) {
  std::string lower(name);
  // tolower is undefined for negative values other than EOF, so each char passes through unsigned
  // char first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

// The role table is asked first, so speech wins over the two name lists. "LEVEL1\E1.VGZ", when not
// listed as speech, is lowered, found in kCrowd and gives kCrowd.
SoundLevel SoundLevelOf(std::string_view name) {
  if (MixRoleOf(name) == platform::AudioMix::kSpeech) return SoundLevel::kSpeech;
  const std::string lower = Lower(name);
  if (lower == kMusic) return SoundLevel::kMusic;
  if (std::find(std::begin(kCrowd), std::end(kCrowd), lower) != std::end(kCrowd)) return SoundLevel::kCrowd;
  return SoundLevel::kGame;
}

platform::AudioMix MixRoleOf(std::string_view name) {
  const std::string lower = Lower(name);
  const auto* it = std::lower_bound(std::begin(kRoles), std::end(kRoles), std::string_view(lower),
                                    [](const Role& r, std::string_view n) { return r.name < n; });
  // lower_bound stops at the first entry not below the name, which may be another name or the end,
  // so both are ruled out before mix is read.
  return it != std::end(kRoles) && it->name == lower ? it->mix : platform::AudioMix::kDucked;
}
