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

constexpr Role kRoles[] = {
#include "mix_roles.inc"
};

}  // namespace

platform::AudioMix MixRoleOf(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto* it = std::lower_bound(std::begin(kRoles), std::end(kRoles), std::string_view(lower),
                                    [](const Role& r, std::string_view n) { return r.name < n; });
  return it != std::end(kRoles) && it->name == lower ? it->mix : platform::AudioMix::kDucked;
}
