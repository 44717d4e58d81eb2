#pragma once
// The whole content of a file, "" when it cannot be read.
#include <string>

namespace kvtest {

[[nodiscard]] std::string ReadAll(const std::string& path);

}  // namespace kvtest
