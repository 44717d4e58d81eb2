#pragma once
// Qt key events as the virtual-key codes and PC scan codes the game expects.
#include <QKeyEvent>
#include <cstdint>

namespace platform {

struct QtKey {
  uint32_t vk = 0;
  uint32_t scan = 0;
  bool extended = false;
  bool system = false;  // Alt combinations and F10: not the game's keys
};

[[nodiscard]] QtKey TranslateQtKey(const QKeyEvent& event);

}  // namespace platform
