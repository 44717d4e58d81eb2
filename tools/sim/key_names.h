#pragma once
// Script key names: the virtual-key code and the PC scan code a keyboard gives.
#include <cstdint>
#include <optional>
#include <string_view>

struct KeyInfo {
  uint32_t vk;
  uint32_t scan;
  bool extended;
};

// NAME as the script writes it; right picks the right-hand Shift or Ctrl.
[[nodiscard]] std::optional<KeyInfo> LookupKey(std::string_view name, bool right);
