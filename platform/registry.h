#pragma once
// Registered messages and titled top-level windows across the processes of one user.
#include <cstdint>

#include "platform/window.h"

namespace platform {

// A message number that is the same for a name in every process (0xC000..0xFFFF).
[[nodiscard]] uint32_t RegisterWindowMessageId(const char* name);
// The live top-level window with exactly this title, 0 when there is none.
[[nodiscard]] WindowHandle FindWindowByTitle(const char* title);

}  // namespace platform
