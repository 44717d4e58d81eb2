#pragma once
// Runs the external tools directly (no shell), so no text of the manifest is ever
// interpreted as a command line.
#include <string>
#include <vector>

namespace soundgen {

// Runs argv[0] found on PATH with stdout and stderr going to logPath.
// True when it ran and exited with status 0.
[[nodiscard]] bool RunTool(const std::vector<std::string>& argv, const std::string& logPath);

}  // namespace soundgen
