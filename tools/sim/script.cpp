#include "tools/sim/script.h"

#include <charconv>
#include <vector>

namespace {

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool Number(std::string_view word, int64_t& out) {
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc{} && p == word.data() + word.size() && out >= 0;
}

}  // namespace

bool ParseScriptLine(std::string_view line, ScriptCommand& out, std::string& error) {
  out = ScriptCommand{};
  // Typed text is taken as it stands, '#' and spaces included.
  constexpr std::string_view kType = "type ";
  if (line.substr(0, kType.size()) == kType) {
    out.kind = CommandKind::Type;
    out.text = std::string(line.substr(kType.size()));
    if (!out.text.empty() && out.text.back() == '\r') out.text.pop_back();
    return true;
  }
  line = line.substr(0, line.find('#'));
  const std::vector<std::string_view> w = Words(line);
  if (w.empty()) return true;
  const std::string_view verb = w[0];
  auto fail = [&](const std::string& why) {
    error = why + ": " + std::string(line);
    return false;
  };
  if (verb == "tick" || verb == "wait" || verb == "until-quiet") {
    out.kind = verb == "tick" ? CommandKind::Tick : verb == "wait" ? CommandKind::Wait : CommandKind::UntilQuiet;
    out.count = verb == "tick" ? 1 : verb == "wait" ? 0 : 60000;
    if (w.size() > 2) return fail("too many words");
    if (w.size() == 2 && !Number(w[1], out.count)) return fail("not a number");
    if (verb == "wait" && w.size() != 2) return fail("wait needs milliseconds");
    return true;
  }
  if (verb == "net") {
    out.kind = CommandKind::Net;
    if (w.size() != 2 || !Number(w[1], out.count)) return fail("net needs milliseconds");
    return true;
  }
  if (verb == "dump") {
    out.kind = CommandKind::Dump;
    return w.size() == 1 ? true : fail("dump takes nothing");
  }
  if (verb == "relay") {
    out.kind = CommandKind::Relay;
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("relay needs on or off");
    out.text = std::string(w[1]);
    return true;
  }
  if (verb == "down" || verb == "up" || verb == "key" || verb == "hold") {
    out.kind = verb == "down"  ? CommandKind::Down
               : verb == "up"  ? CommandKind::Up
               : verb == "key" ? CommandKind::Key
                               : CommandKind::Hold;
    if (w.size() < 2) return fail("missing key name");
    bool right = false;
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "right" && out.kind != CommandKind::Up) right = true;
      else if (w[i] == "repeat" && out.kind == CommandKind::Down) out.repeat = true;
      else return fail("unknown word '" + std::string(w[i]) + "'");
    }
    std::optional<KeyInfo> key = LookupKey(w[1], right);
    if (!key) return fail("unknown key");
    out.key = *key;
    return true;
  }
  return fail("unknown command");
}
