#pragma once
// Renders one manifest entry to mono float samples at kSampleRate.
#include <string>
#include <vector>

#include "tools/soundgen/manifest.h"

namespace soundgen {

// workDir is a private, existing directory for the entry's intermediate files.
// On failure error says which step failed (and where its tool's messages are).
[[nodiscard]] bool RenderEntry(const Entry& entry, const std::string& workDir, std::vector<float>& samples,
                               std::string& error);

// Crossfades the last `seconds` into the start, so the end runs on into the start.
[[nodiscard]] bool MakeSeamlessLoop(std::vector<float>& samples, double seconds);

}  // namespace soundgen
