#pragma once
// The player's own keys: "keys.ini" beside settings.ini moves any key of the menus, the
// match (with the networked match) or the chat to another key. The screens never see
// it: a pressed key is rewritten here into the default key it stands for, before the
// dispatcher, so every handler keeps reading the keys it always read.
//
//   [match]
//   # K now does what right Ctrl did; right Ctrl does nothing
//   RightCtrl = K
//
// A line that names an unknown key, or takes a key that is already a key of the same
// section, is refused with one line on standard error and the default stays.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/shell/key_names.h"

struct WindowMessage;

enum class KeySection : uint8_t { kMenus, kMatch, kChat };
inline constexpr std::size_t kKeySectionCount = 3;

inline constexpr const char* kKeysFileName = "keys.ini";

struct KeyMove {
  BoundKey from;  // the default key
  BoundKey to;    // the key the player presses for it
};

struct KeyBindings {
  std::array<std::vector<KeyMove>, kKeySectionCount> moves;
};

// The section's name in keys.ini ("menus", "match", "chat").
[[nodiscard]] std::string_view KeySectionName(KeySection section);
// The default keys of a section, each a key that can be moved.
[[nodiscard]] const std::vector<BoundKey>& KeySectionDefaults(KeySection section);

// Reads keys.ini text; each refused line adds one message to refusals.
[[nodiscard]] KeyBindings KeyBindingsParse(const std::string& text, std::vector<std::string>& refusals);
// Reads dir + "keys.ini" when there is one (none: every key is the default) and
// says each refusal on standard error. Never writes the file.
void KeyBindingsLoad(const std::string& dir);
void KeyBindingsSet(const KeyBindings& bindings);

// Rewrites a key message into the default key its key stands for on the current screen
// (chat mode, the help pages and the menus, the match); false when the key stands for
// nothing there (a default key that was moved away).
[[nodiscard]] bool TranslateBoundKey(WindowMessage& message);
