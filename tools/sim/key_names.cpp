/*
 * Turns the key words of a script into the virtual-key code, scan code and extended flag that the
 * simulated key messages are built from. LookupKey tries one spelling after another and keeps the
 * first that fits; for a spelling outside the named table, ByCode supplies the scan code from the
 * virtual-key code. The named table serves both, searched by name in the one and by code in the
 * other.
 */
#include "tools/sim/key_names.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "platform/keys.h"

namespace {

struct NamedKey {
  std::string_view name;
  KeyInfo info;
};

// The arrow and paging keys need the extended flag because the keypad shares their scan codes:
// Left and Num4 are both 75, and only the flag tells them apart.
const std::array<NamedKey, 16> kNamed = {{
    {"Enter", {kKeyEnter, 28, false}},
    {"Esc", {kKeyEscape, 1, false}},
    {"Tab", {kKeyTab, 15, false}},
    {"Space", {kKeySpace, 57, false}},
    {"Shift", {kKeyShift, 42, false}},
    {"Ctrl", {kKeyCtrl, 29, false}},
    {"PageUp", {kKeyPageUp, 73, true}},
    {"PageDown", {kKeyPageDown, 81, true}},
    {"Home", {kKeyHome, 71, true}},
    {"Left", {kKeyLeft, 75, true}},
    {"Up", {kKeyUp, 72, true}},
    {"Right", {kKeyRight, 77, true}},
    {"Down", {kKeyDown, 80, true}},
    {"End", {kKeyEnd, 79, true}},
    {"Insert", {kKeyInsert, 82, true}},
    {"Delete", {kKeyDelete, 83, true}},
}};

// Scan codes of the letter keys A..Z on a PC keyboard.
constexpr std::array<uint32_t, 26> kLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Scan codes of the digit row 0..9 and of the keypad 0..9 (without Num Lock's extended keys).
constexpr std::array<uint32_t, 10> kDigitScan = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::array<uint32_t, 10> kKeypadScan = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

// Gives a result for whatever code comes in: one that no table or range covers gets scan code 0. A
// missing result can therefore come only from LookupKey.
std::optional<KeyInfo> ByCode(uint32_t vk) {
  for (const NamedKey& k : kNamed)
    if (k.info.vk == vk) return k.info;
  if (vk >= kKeyA && vk <= kKeyZ) return KeyInfo{vk, kLetterScan[vk - kKeyA], false};
  if (vk >= kKey0 && vk <= kKey9) return KeyInfo{vk, kDigitScan[vk - kKey0], false};
  if (vk >= kKeyNumpad0 && vk <= kKeyNumpad9) return KeyInfo{vk, kKeypadScan[vk - kKeyNumpad0], false};
  if (vk >= kKeyF1 && vk < kKeyF1 + 10) return KeyInfo{vk, 59 + (vk - kKeyF1), false};  // F1..F10
  // F11 does not follow on from the 68 of F10; the scan codes start again at 87.
  if (vk == kKeyF1 + 10 || vk == kKeyF12) return KeyInfo{vk, 87 + (vk - (kKeyF1 + 10)), false};
  return KeyInfo{vk, 0, false};
}

}  // namespace

std::optional<KeyInfo> LookupKey(std::string_view name, bool right) {
  std::optional<KeyInfo> key;
  for (const NamedKey& k : kNamed)
    if (k.name == name) key = k.info;
  // A lone digit means the key on the digit row, so "5" is not key code 5; "05" fails this test
  // and reaches the decimal branch below.
  if (!key && name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    key = ByCode(static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0]))));
  if (!key && name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    unsigned n = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc{} && p == name.data() + name.size() && n >= 1 && n <= 12) key = ByCode(kKeyF1 + n - 1);
  }
  if (!key && name.size() == 4 && name.substr(0, 3) == "Num" && std::isdigit(static_cast<unsigned char>(name[3])))
    key = ByCode(kKeyNumpad0 + static_cast<uint32_t>(name[3] - '0'));
  if (!key && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
    unsigned code = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
    if (ec == std::errc{} && p == name.data() + name.size() && code < 256) key = ByCode(code);
  }
  // Tested on the code, so it also works for a key given by number; other keys ignore the flag.
  if (key && right) {
    if (key->vk == kKeyShift) key->scan = 54;       // right Shift
    if (key->vk == kKeyCtrl) key->extended = true;  // right Ctrl
  }
  return key;
}
