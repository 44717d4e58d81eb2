#pragma once
// The keys as the game knows them: Windows virtual-key codes, the one list every
// screen, the Qt key mapping and the driver's key names use. Letters and digits are
// their upper-case characters ('A', '7').
#include <cstdint>

enum : uint32_t {
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyShift = 16,
  kKeyCtrl = 17,
  kKeyAlt = 18,
  kKeyPause = 19,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyInsert = 45,
  kKeyDelete = 46,
  kKey0 = '0',
  kKey1 = '1',
  kKey9 = '9',
  kKeyA = 'A',
  kKeyB = 'B',
  kKeyD = 'D',
  kKeyN = 'N',
  kKeyP = 'P',
  kKeyY = 'Y',
  kKeyZ = 'Z',
  kKeyMenu = 93,
  kKeyNumpad0 = 96,
  kKeyNumpad9 = 105,
  kKeyF1 = 112,  // F1 to F24 follow in order
  kKeyF2 = 113,
  kKeyF3 = 114,
  kKeyF4 = 115,
  kKeyF5 = 116,
  kKeyF6 = 117,
  kKeyF7 = 118,
  kKeyF8 = 119,
  kKeyF9 = 120,
  kKeyF12 = 123,
};

namespace platform {

// The high word of a key message's key data, rebuilt from what the platform
// tells: scan code in bits 0-7, extended key in bit 8, previous key state in bit 14.
inline constexpr uint32_t kScanCodeBits = 0xFFu;
inline constexpr uint32_t kExtendedKeyBit = 0x100u;
inline constexpr uint32_t kPreviouslyDownBit = 0x4000u;
[[nodiscard]] constexpr uint32_t KeyDataHighWord(uint32_t scanCode, bool extended, bool previouslyDown) {
  return (scanCode & kScanCodeBits) | (extended ? kExtendedKeyBit : 0u) | (previouslyDown ? kPreviouslyDownBit : 0u);
}

}  // namespace platform
