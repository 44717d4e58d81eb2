/*
 * Translates between key names, virtual-key codes and PC scan codes. BoundKeyByName and
 * BoundKeyName serve the player's bindings, where Shift and Ctrl always have a side; LookupKey
 * serves scripts, tries its own exact spellings first and falls back on the binding names.
 * BoundKeyOf takes the side out of a message and KeyInfoOf puts it back, so the two must agree on
 * how each side is marked.
 */
#include "game/shell/key_names.h"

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

// Shift and Ctrl carry the left key's scan code here; KeyInfoOf adjusts it for the right one. The
// extended flag sets the navigation keys apart from the keypad: Home and Num7 both have scan code
// 71.
const std::array<NamedKey, 17> kNamed = {{
    {"Enter", {kKeyEnter, 28, false}},
    {"Backspace", {kKeyBackspace, 14, false}},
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

// Gives a value for every code, with scan code 0 for one it does not know. KeyInfoOf relies on
// this when it uses the result unchecked.
std::optional<KeyInfo> ByCode(uint32_t vk) {
  for (const NamedKey& k : kNamed)
    if (k.info.vk == vk) return k.info;
  if (vk >= kKeyA && vk <= kKeyZ) return KeyInfo{vk, kLetterScan[vk - kKeyA], false};
  if (vk >= kKey0 && vk <= kKey9) return KeyInfo{vk, kDigitScan[vk - kKey0], false};
  if (vk >= kKeyNumpad0 && vk <= kKeyNumpad9) return KeyInfo{vk, kKeypadScan[vk - kKeyNumpad0], false};
  // Scan codes run on from 59 for F1 to 68 for F10, then jump: F11 is 87 and F12 is 88, hence the
  // separate case.
  if (vk >= kKeyF1 && vk < kKeyF1 + 10) return KeyInfo{vk, 59 + (vk - kKeyF1), false};  // F1..F10
  if (vk == kKeyF1 + 10 || vk == kKeyF12) return KeyInfo{vk, 87 + (vk - (kKeyF1 + 10)), false};
  return KeyInfo{vk, 0, false};
}

struct SidedKey {
  std::string_view name;
  BoundKey key;
};

constexpr std::array<SidedKey, 4> kSided = {{
    {"LeftShift", {kKeyShift, false}},
    {"RightShift", {kKeyShift, true}},
    {"LeftCtrl", {kKeyCtrl, false}},
    {"RightCtrl", {kKeyCtrl, true}},
}};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: std::tolower is undefined for negative values, which a plain char may hold
  // for bytes above 127.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool Sided(uint32_t vk) { return vk == kKeyShift || vk == kKeyCtrl; }

// The number the whole of digits writes, if it is one.
std::optional<unsigned> WholeNumber(std::string_view digits) {
  unsigned n = 0;
  // The end pointer is compared because from_chars stops quietly at the first non-digit: "12x"
  // would otherwise pass as 12. Empty, signed and overflowing input yields nothing.
  const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || p != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// F1 to F12 but F10, which the window keeps for its menu.
std::optional<BoundKey> FunctionKey(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
  const std::optional<unsigned> n = WholeNumber(name.substr(1));
  if (!n || *n < 1 || *n > 12 || *n == 10) return std::nullopt;
  // Counts from F1, so "F5" is kKeyF1 + 4. A leading zero is accepted: "F01" is F1.
  return BoundKey{kKeyF1 + *n - 1, false};
}

}  // namespace

std::optional<BoundKey> BoundKeyByName(std::string_view name) {
  for (const SidedKey& k : kSided)
    if (SameName(k.name, name)) return k.key;
  // Plain "Shift" and "Ctrl" are skipped, as a binding must say which side it means.
  for (const NamedKey& k : kNamed)
    if (SameName(k.name, name) && !Sided(k.info.vk)) return BoundKey{k.info.vk, false};
  // For letters and digits the upper-case character is the virtual-key code. A lone "F" is settled
  // here as the letter and never reaches FunctionKey.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return BoundKey{static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0]))), false};
  if (name.size() == 4 && SameName(name.substr(0, 3), "Num") && std::isdigit(static_cast<unsigned char>(name[3])))
    return BoundKey{kKeyNumpad0 + static_cast<uint32_t>(name[3] - '0'), false};
  return FunctionKey(name);
}

std::string BoundKeyName(BoundKey key) {
  // The sided names come first, so a Shift or Ctrl is written with its side and never by the plain
  // name in kNamed.
  for (const SidedKey& k : kSided)
    if (k.key == key) return std::string(k.name);
  for (const NamedKey& k : kNamed)
    if (k.info.vk == key.vk) return std::string(k.name);
  if ((key.vk >= kKeyA && key.vk <= kKeyZ) || (key.vk >= kKey0 && key.vk <= kKey9))
    return std::string(1, static_cast<char>(key.vk));
  std::string name;
  if (key.vk >= kKeyNumpad0 && key.vk <= kKeyNumpad9) name.append("Num").append(std::to_string(key.vk - kKeyNumpad0));
  else if (key.vk >= kKeyF1 && key.vk <= kKeyF12) name.append("F").append(std::to_string(key.vk - kKeyF1 + 1));
  else name = std::to_string(key.vk);
  return name;
}

BoundKey BoundKeyOf(uint32_t vk, uint32_t keyDataHigh) {
  // The two sides are marked differently: right Shift has its own scan code, 54, while right Ctrl
  // shares 29 with the left and differs by the extended flag, 0x100.
  const bool right =
      (vk == kKeyShift && (keyDataHigh & 0xFFu) == 54) || (vk == kKeyCtrl && (keyDataHigh & 0x100u) != 0);
  return BoundKey{vk, right};
}

KeyInfo KeyInfoOf(BoundKey key) {
  KeyInfo k = *ByCode(key.vk);
  if (key.right && key.vk == kKeyShift) k.scan = 54;
  if (key.right && key.vk == kKeyCtrl) k.extended = true;
  return k;
}

// The order of the steps decides what a number means: "7" is the digit key, while "65" is taken as
// a virtual-key code, the letter A. Unlike the bindings, a script may name F10.
std::optional<KeyInfo> LookupKey(std::string_view name, bool right) {
  std::optional<KeyInfo> key;
  for (const NamedKey& k : kNamed)
    if (k.name == name) key = k.info;
  if (!key && name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    key = ByCode(static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0]))));
  if (!key && name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const std::optional<unsigned> n = WholeNumber(name.substr(1));
    if (n && *n >= 1 && *n <= 12) key = ByCode(kKeyF1 + *n - 1);
  }
  if (!key && name.size() == 4 && name.substr(0, 3) == "Num" && std::isdigit(static_cast<unsigned char>(name[3])))
    key = ByCode(kKeyNumpad0 + static_cast<uint32_t>(name[3] - '0'));
  if (!key && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
    const std::optional<unsigned> code = WholeNumber(name);
    if (code && *code < 256) key = ByCode(*code);
  }
  // `right` changes only Shift and Ctrl. It is not passed on to the fallback below, where the name
  // itself gives the side.
  if (key && right) return KeyInfoOf(BoundKey{key->vk, true});
  // Every name keys.ini knows (LeftCtrl, RightShift, ...) plays in a script too.
  if (const std::optional<BoundKey> bound = key ? std::nullopt : BoundKeyByName(name)) return KeyInfoOf(*bound);
  return key;
}
