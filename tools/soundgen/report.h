#pragma once
// Measures the generated sounds: length, level, clipping and, for loops, the jump
// where the end runs on into the start. Prints one line a file and a summary.
#include <string>

#include "tools/soundgen/manifest.h"

namespace soundgen {

// 0 when every file could be read and none clips or clicks at its loop point.
[[nodiscard]] int ReportSounds(const Manifest& manifest, const std::string& gameDir);

}  // namespace soundgen
