// Which game files are speech: the manifest's entries of kind speech, read by the build.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "game/audio/speech_names.h"

namespace {

constexpr std::string_view kSpeechNames[] = {
#include "speech_names.inc"
};

}  // namespace

bool IsSpeechName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::binary_search(std::begin(kSpeechNames), std::end(kSpeechNames), std::string_view(lower));
}
