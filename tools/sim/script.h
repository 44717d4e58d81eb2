#pragma once
// One line of a driver script.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/shell/key_names.h"

// Hold: the key is pressed during the next network wait (a service request, a peer
// connect or send), or after the next command when none comes.
enum class CommandKind { None, Tick, Wait, UntilQuiet, Down, Up, Key, Dump, Net, Type, Relay, Hold };

struct ScriptCommand {
  CommandKind kind = CommandKind::None;  // None: blank or comment line
  int64_t count = 0;                     // ticks, or milliseconds (virtual, or real for net)
  KeyInfo key{};
  bool repeat = false;
  std::string text;  // type: the characters; relay: "on" or "off"
};

// False with a message in error when the line is not a command.
[[nodiscard]] bool ParseScriptLine(std::string_view line, ScriptCommand& out, std::string& error);
