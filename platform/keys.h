#pragma once
// The high word of a key message's key data, rebuilt from what the platform
// tells: scan code in bits 0-7, extended key in bit 8, previous key state in bit 14.
#include <cstdint>

namespace platform {

[[nodiscard]] constexpr uint32_t KeyDataHighWord(uint32_t scanCode, bool extended, bool previouslyDown) {
  return (scanCode & 0xFFu) | (extended ? 0x100u : 0u) | (previouslyDown ? 0x4000u : 0u);
}

}  // namespace platform
