#pragma once
// Random bytes from the operating system, for identifiers that must not repeat
// between installations (not the game's seeded generator).
#include <cstddef>
#include <cstdint>

namespace platform {

// Fills all of out; false when the system could not supply them.
[[nodiscard]] bool RandomBytes(uint8_t* out, std::size_t size);

}  // namespace platform
