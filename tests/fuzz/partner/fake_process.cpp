// No other program is launched under the fuzzer: the speech relay is simply not there.
#include "platform/process.h"

namespace platform {

bool ProcessLaunchHidden(const std::string&) { return false; }

}  // namespace platform
