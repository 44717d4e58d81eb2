#include "platform/qt/keymap.h"

#include <array>
#include <string>

#include "platform/keys.h"

namespace platform {
namespace {

struct Extended {
  uint32_t evdev, scan;
};

// evdev codes of keys that a PC keyboard sends with the extended prefix.
constexpr std::array<Extended, 17> kExtended = {{
    {96, 28},
    {97, 29},
    {98, 53},
    {100, 56},
    {102, 71},
    {103, 72},
    {104, 73},
    {105, 75},
    {106, 77},
    {107, 79},
    {108, 80},
    {109, 81},
    {110, 82},
    {111, 83},
    {125, 91},
    {126, 92},
    {127, 93},
}};

struct Named {
  int qt;
  uint32_t vk;
};

constexpr std::array<Named, 22> kNamed = {{
    {Qt::Key_Return, kKeyEnter},  {Qt::Key_Enter, kKeyEnter},         {Qt::Key_Escape, kKeyEscape},
    {Qt::Key_Tab, kKeyTab},       {Qt::Key_Backtab, kKeyTab},         {Qt::Key_Space, kKeySpace},
    {Qt::Key_Shift, kKeyShift},   {Qt::Key_Control, kKeyCtrl},        {Qt::Key_Alt, kKeyAlt},
    {Qt::Key_PageUp, kKeyPageUp}, {Qt::Key_PageDown, kKeyPageDown},   {Qt::Key_End, kKeyEnd},
    {Qt::Key_Home, kKeyHome},     {Qt::Key_Left, kKeyLeft},           {Qt::Key_Up, kKeyUp},
    {Qt::Key_Right, kKeyRight},   {Qt::Key_Down, kKeyDown},           {Qt::Key_Insert, kKeyInsert},
    {Qt::Key_Delete, kKeyDelete}, {Qt::Key_Backspace, kKeyBackspace}, {Qt::Key_Pause, kKeyPause},
    {Qt::Key_Menu, kKeyMenu},
}};

// The key's own code by its position, for keys whose symbol says nothing: shifted
// digits give Qt symbols, and a non-Latin layout gives its own letters, where the
// game wants the letter of that position (P pauses on any layout).
uint32_t PositionVk(uint32_t evdev) {
  if (evdev >= 2 && evdev <= 10) return kKey1 + (evdev - 2);
  if (evdev == 11) return kKey0;
  static constexpr char kRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint32_t kRowStart[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    const uint32_t length = static_cast<uint32_t>(std::char_traits<char>::length(kRows[row]));
    if (evdev >= kRowStart[row] && evdev < kRowStart[row] + length)
      return static_cast<uint32_t>(kRows[row][evdev - kRowStart[row]]);
  }
  return 0;
}

}  // namespace

QtKey TranslateQtKey(const QKeyEvent& event) {
  QtKey k;
  // X11 key codes are evdev codes plus 8; evdev numbers the main block as PC scan codes.
  const uint32_t native = event.nativeScanCode();
  const uint32_t evdev = native >= 8 ? native - 8 : 0;
  k.scan = evdev < 89 ? evdev : 0;
  for (const Extended& e : kExtended)
    if (e.evdev == evdev) {
      k.scan = e.scan;
      k.extended = true;
    }
  const int key = event.key();
  for (const Named& n : kNamed)
    if (n.qt == key) k.vk = n.vk;
  if (!k.vk && key >= Qt::Key_A && key <= Qt::Key_Z) k.vk = kKeyA + static_cast<uint32_t>(key - Qt::Key_A);
  if (!k.vk && key >= Qt::Key_0 && key <= Qt::Key_9)
    k.vk = ((event.modifiers() & Qt::KeypadModifier) ? kKeyNumpad0 : kKey0) + static_cast<uint32_t>(key - Qt::Key_0);
  if (!k.vk && key >= Qt::Key_F1 && key <= Qt::Key_F24) k.vk = kKeyF1 + static_cast<uint32_t>(key - Qt::Key_F1);
  if (!k.vk) k.vk = PositionVk(evdev);
  k.system = key == Qt::Key_F10 || key == Qt::Key_Alt || (event.modifiers() & Qt::AltModifier);
  return k;
}

}  // namespace platform
