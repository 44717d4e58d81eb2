#pragma once
// Key names, as the driver's scripts and the player's keys.ini write them: the
// virtual-key code and the PC scan code a keyboard gives.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct KeyInfo {
  uint32_t vk;
  uint32_t scan;
  bool extended;
};

// NAME as the script writes it; right picks the right-hand Shift or Ctrl.
[[nodiscard]] std::optional<KeyInfo> LookupKey(std::string_view name, bool right);

// One key of the keyboard as a binding names it: for Shift and Ctrl the side counts.
struct BoundKey {
  uint32_t vk = 0;
  bool right = false;
  friend bool operator==(const BoundKey&, const BoundKey&) = default;
};

// A keys.ini name (any case): Enter, Esc, Tab, Space, Backspace, LeftShift, RightShift,
// LeftCtrl, RightCtrl, PageUp, PageDown, Home, End, Insert, Delete, Left, Up, Right,
// Down, A-Z, 0-9, Num0-Num9, F1-F9, F11, F12. Nothing for other names, nor for keys the
// window keeps for itself (F10, Alt, the Menu key).
[[nodiscard]] std::optional<BoundKey> BoundKeyByName(std::string_view name);
[[nodiscard]] std::string BoundKeyName(BoundKey key);
// The key a message came from: its code, and the side from the scan code and extended flag.
[[nodiscard]] BoundKey BoundKeyOf(uint32_t vk, uint32_t keyDataHigh);
// The scan code and extended flag that key gives on a PC keyboard.
[[nodiscard]] KeyInfo KeyInfoOf(BoundKey key);
