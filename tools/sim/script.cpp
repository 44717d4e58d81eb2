/*
 * Parses one script line into a ScriptCommand that the driver can run. ParseScriptLine deals with
 * typed text first, then cuts off the comment, splits the rest into words and looks up the verb in
 * a table. The rule found there gives the kind and default count, and its reader checks the
 * remaining words. A reader reports a problem as text, which becomes the error together with the
 * line.
 */
#include "tools/sim/script.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <vector>

namespace {

using Args = std::span<const std::string_view>;  // the words after the verb

// The views point into the line passed in, so they must not outlive it; text that a command keeps
// is copied to a string. A carriage return counts as a blank, so CRLF line ends do no harm.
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

// For a signed type from_chars accepts a minus sign, hence the test for out >= 0. The end test
// turns down "12x", though out is already 12 by then.
bool Number(std::string_view word, int64_t& out) {
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc{} && p == word.data() + word.size() && out >= 0;
}

// Each reader takes the words after the verb into out: empty when they fit, else why not.

std::string OptionalCount(Args args, ScriptCommand& out) {
  if (args.size() > 1) return "too many words";
  if (args.size() == 1 && !Number(args[0], out.count)) return "not a number";
  return {};
}

// OptionalCount has already refused two or more words, so the size test here catches only the bare
// verb.
std::string WaitMilliseconds(Args args, ScriptCommand& out) {
  std::string why = OptionalCount(args, out);
  if (why.empty() && args.size() != 1) why = "wait needs milliseconds";
  return why;
}

std::string NetMilliseconds(Args args, ScriptCommand& out) {
  return args.size() == 1 && Number(args[0], out.count) ? std::string{} : "net needs milliseconds";
}

std::string Nothing(Args args, ScriptCommand&) { return args.empty() ? std::string{} : "dump takes nothing"; }

std::string OnOrOff(Args args, ScriptCommand& out) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return "relay needs on or off";
  out.text = std::string(args[0]);
  return {};
}

// NAME [right] [repeat]: right for all but up, repeat for down alone.
std::string KeyAndFlags(Args args, ScriptCommand& out) {
  if (args.empty()) return "missing key name";
  bool right = false;
  for (const std::string_view word : args.subspan(1)) {
    if (word == "right" && out.kind != CommandKind::Up) right = true;
    else if (word == "repeat" && out.kind == CommandKind::Down) out.repeat = true;
    else return "unknown word '" + std::string(word) + "'";
  }
  const std::optional<KeyInfo> key = LookupKey(args[0], right);
  if (!key) return "unknown key";
  out.key = *key;
  return {};
}

// A command of words: its verb, what it makes, its count when none is given, its reader.
struct CommandRule {
  std::string_view verb;
  CommandKind kind;
  int64_t count;
  std::string (*read)(Args args, ScriptCommand& out);
};

constexpr CommandRule kCommandRules[] = {
    {"tick", CommandKind::Tick, 1, OptionalCount},
    {"wait", CommandKind::Wait, 0, WaitMilliseconds},
    {"until-quiet", CommandKind::UntilQuiet, 60000, OptionalCount},
    {"net", CommandKind::Net, 0, NetMilliseconds},
    {"dump", CommandKind::Dump, 0, Nothing},
    {"relay", CommandKind::Relay, 0, OnOrOff},
    {"down", CommandKind::Down, 0, KeyAndFlags},
    {"up", CommandKind::Up, 0, KeyAndFlags},
    {"key", CommandKind::Key, 0, KeyAndFlags},
    {"hold", CommandKind::Hold, 0, KeyAndFlags},
};

}  // namespace

bool ParseScriptLine(std::string_view line, ScriptCommand& out, std::string& error) {
  out = ScriptCommand{};
  // Typed text is taken as it stands, '#' and spaces included.
  constexpr std::string_view kType = "type ";
  // Matches only at the very start of the line and with the space: " type a" and a bare "type" go
  // on to the table and end as unknown commands.
  if (line.substr(0, kType.size()) == kType) {
    out.kind = CommandKind::Type;
    out.text = std::string(line.substr(kType.size()));
    if (!out.text.empty() && out.text.back() == '\r') out.text.pop_back();
    return true;
  }
  line = line.substr(0, line.find('#'));
  const std::vector<std::string_view> w = Words(line);
  if (w.empty()) return true;
  const auto* rule = std::find_if(std::begin(kCommandRules), std::end(kCommandRules),
                                  [&](const CommandRule& r) { return r.verb == w[0]; });
  std::string why = "unknown command";
  if (rule != std::end(kCommandRules)) {
    // Kind and count must be set before the reader runs: KeyAndFlags decides from the kind which
    // flags are allowed, and OptionalCount leaves the count alone when no number is given.
    out.kind = rule->kind;
    out.count = rule->count;
    why = rule->read(Args(w).subspan(1), out);
  }
  if (why.empty()) return true;
  error = why + ": " + std::string(line);
  return false;
}
