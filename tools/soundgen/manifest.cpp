/*
 * Turns the manifest text into entries with their layers, effects and loudness targets.
 * ParseManifest hands the lines to a Parser one by one: unindented lines set a target or voice or
 * start an entry, and indented ones go through a table of keys to fill the current entry. A bad
 * line adds a message and parsing goes on, so one run can report several mistakes. Voices must
 * stand above the layers that use them, while targets may stand anywhere because they are looked
 * up after the last line.
 */
#include "tools/soundgen/manifest.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string_view>

namespace soundgen {
namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole text must be a number: "3dB" returns false, though out already holds 3. The catch
// covers text without a number and values out of range.
bool ToDouble(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

struct Parser {
  Manifest m;
  std::map<std::string, Voice> voices;
  // Points into m.entries, whose growth can move the entries, so Line sets it again after each
  // push_back. Null means that no entry is open.
  Entry* current = nullptr;
  int lineNo = 0;

  void Error(const std::string& what) { m.errors.push_back("line " + std::to_string(lineNo) + ": " + what); }

  // "target KIND = LUFS"; a changed target re-renders every entry (it is part of each recipe).
  void TargetLine(const std::string& rest) {
    const auto eq = rest.find('=');
    Target t;
    // Without '=' the kind becomes empty, so the one check below also reports that case.
    t.kind = Trim(rest.substr(0, eq == std::string::npos ? 0 : eq));
    if (t.kind.empty() || !ToDouble(Trim(eq == std::string::npos ? "" : rest.substr(eq + 1)), t.lufs) || t.lufs >= 0) {
      Error("target needs: target KIND = LUFS (below 0)");
      return;
    }
    m.targets.push_back(t);
  }

  // "voice NAME = espeak-voice speed pitch"
  void VoiceLine(const std::string& rest) {
    const auto eq = rest.find('=');
    const auto w = Words(eq == std::string::npos ? "" : rest.substr(eq + 1));
    Voice v;
    v.name = Trim(rest.substr(0, eq == std::string::npos ? 0 : eq));
    if (v.name.empty() || w.size() != 3) {
      Error("voice needs: voice NAME = espeak-voice speed pitch");
      return;
    }
    v.espeakVoice = w[0];
    double speed = 0, pitch = 0;
    if (!ToDouble(w[1], speed) || !ToDouble(w[2], pitch)) {
      Error("voice speed and pitch must be numbers");
      return;
    }
    // Fractions are cut off: 160.9 becomes 160.
    v.speed = static_cast<int>(speed);
    v.pitch = static_cast<int>(pitch);
    // A later line with the same name replaces the preset for the layers below it; layers already
    // read keep their own copy.
    voices[v.name] = v;
  }

  // Options of a layer: "(voice, delay=0.3, gain=-6)"; the first bare word is the voice.
  void LayerOptions(const std::string& opts, Layer& layer) {
    std::istringstream in(opts);
    for (std::string item; std::getline(in, item, ',');) {
      item = Trim(item);
      // Empty items are skipped, so "say()" and a trailing comma are accepted.
      if (item.empty()) continue;
      const auto eq = item.find('=');
      if (eq == std::string::npos) {
        auto it = voices.find(item);
        if (it == voices.end()) {
          Error("unknown voice '" + item + "'");
        } else {
          layer.voice = it->second;
        }
        continue;
      }
      const std::string key = Trim(item.substr(0, eq));
      double value = 0;
      if (!ToDouble(Trim(item.substr(eq + 1)), value)) {
        Error("option '" + key + "' needs a number");
      } else if (key == "delay") {
        layer.delaySeconds = value;
      } else if (key == "gain") {
        layer.gainDb = value;
      } else {
        Error("unknown option '" + key + "'");
      }
    }
  }

  // A say or sox layer begins with the default voice, changed by its options.
  Layer NewLayer(const std::string& opts) {
    // With no default and no named voice, the espeak voice stays empty, which Say reports and Sox
    // accepts.
    Layer layer;
    auto def = voices.find("default");
    if (def != voices.end()) layer.voice = def->second;
    LayerOptions(opts, layer);
    // A changed voice preset must re-render the phrases that use it.
    current->recipe += "  [" + layer.voice.espeakVoice + " " + std::to_string(layer.voice.speed) + " " +
                       std::to_string(layer.voice.pitch) + "]\n";
    return layer;
  }

  void Say(const std::string& value, const std::string& opts) {
    Layer layer = NewLayer(opts);
    layer.kind = Layer::Kind::kSay;
    layer.text = value;
    // The layer is added even after an error, so the entry is not reported a second time for
    // having no layers.
    if (value.empty()) Error("say needs a phrase");
    if (layer.voice.espeakVoice.empty()) Error("no voice: define 'voice default = ...'");
    current->layers.push_back(layer);
  }

  void Sox(const std::string& value, const std::string& opts) {
    Layer layer = NewLayer(opts);
    layer.kind = Layer::Kind::kSox;
    // Arguments are split at white space alone; quotes do not hold words together.
    layer.sox = Words(value);
    if (layer.sox.empty()) Error("sox needs effect arguments");
    current->layers.push_back(layer);
  }

  void Post(const std::string& value, const std::string&) {
    // Several post lines add up, in the order they are written.
    for (auto& w : Words(value)) current->post.push_back(w);
  }

  void Loop(const std::string& value, const std::string&) {
    double seconds = 0;
    if (value == "exact") current->exactLoop = true;
    else if (!ToDouble(value, seconds) || seconds <= 0) Error("loop needs a crossfade in seconds, or exact");
    else current->loopSeconds = seconds;
  }

  void Kind(const std::string& value, const std::string&) {
    if (value != "speech" && value != "cue" && value != "bed" && value != "effect")
      Error("kind is one of speech, cue, bed, effect");
    current->kind = value;
  }

  void Level(const std::string& value, const std::string&) {
    double db = 0;
    if (!ToDouble(value, db)) Error("level needs dB");
    current->levelDb = db;
  }

  void Peak(const std::string& value, const std::string&) {
    double db = 0;
    if (!ToDouble(value, db) || db > 0) Error("peak needs dBFS (0 or below)");
    current->peakDb = db;
  }

  // "key(options): value"; options are read by say and sox alone.
  void Property(const std::string& line);

  void Line(const std::string& raw) {
    const std::string line = Trim(raw);
    // Blank lines and '#' lines leave the current entry open and stay out of its recipe.
    if (line.empty() || line[0] == '#') return;
    // Indentation is read from raw because Trim has removed it from line; raw[0] exists since line
    // is not empty.
    const bool indented = raw[0] == ' ' || raw[0] == '\t';
    // The space in the prefix matters: a file named "targets.wav" still starts an entry.
    if (!indented && line.rfind("target ", 0) == 0) {
      TargetLine(line.substr(7));
      // Closes the entry, so an indented line straight after a target is an error.
      current = nullptr;
      return;
    }
    if (!indented && line.rfind("voice ", 0) == 0) {
      VoiceLine(line.substr(6));
      current = nullptr;
      return;
    }
    if (!indented) {
      if (line.find_first_of(" \t") != std::string::npos) {
        Error("a file name has no spaces: '" + line + "'");
        return;
      }
      m.entries.push_back(Entry{});
      current = &m.entries.back();
      current->name = line;
      current->line = lineNo;
      // The recipe starts with the name and gathers each trimmed property line, so a new
      // indentation alone does not change it.
      current->recipe = line + "\n";
      return;
    }
    if (current == nullptr) {
      Error("description outside a file entry");
      return;
    }
    // Must come before Property, so that the voice note from NewLayer follows the line it belongs
    // to.
    current->recipe += line + "\n";
    Property(line);
  }
};

// The keys of an entry's description and what each does with its value.
struct PropertyRule {
  std::string_view key;
  // All handlers share this signature so that one table can hold them, which is why some take
  // options they do not use. A new key needs a handler and a row in the table.
  void (Parser::*take)(const std::string& value, const std::string& opts);
};
constexpr PropertyRule kPropertyRules[] = {
    {"say", &Parser::Say},   {"sox", &Parser::Sox},     {"post", &Parser::Post}, {"loop", &Parser::Loop},
    {"kind", &Parser::Kind}, {"level", &Parser::Level}, {"peak", &Parser::Peak},
};

void Parser::Property(const std::string& line) {
  // Splits at the first colon, so the value may hold more of them.
  const auto colon = line.find(':');
  if (colon == std::string::npos) {
    Error("expected 'key: value'");
    return;
  }
  std::string key = Trim(line.substr(0, colon));
  const std::string value = Trim(line.substr(colon + 1));
  std::string opts;
  if (const auto paren = key.find('('); paren != std::string::npos) {
    if (key.back() != ')') {
      Error("unclosed '('");
      return;
    }
    // Drops both brackets: "say(menu, delay=0.3)" has 20 characters with '(' at 3, so 15
    // characters from position 4 give "menu, delay=0.3".
    opts = key.substr(paren + 1, key.size() - paren - 2);
    key = Trim(key.substr(0, paren));
  }
  const auto* rule = std::find_if(std::begin(kPropertyRules), std::end(kPropertyRules),
                                  [&](const PropertyRule& r) { return r.key == key; });
  if (rule == std::end(kPropertyRules)) Error("unknown key '" + key + "'");
  else (this->*rule->take)(value, opts);
}

}  // namespace

Manifest ParseManifest(const std::string& text) {
  Parser p;
  std::istringstream in(text);
  for (std::string raw; std::getline(in, raw);) {
    ++p.lineNo;
    p.Line(raw);
  }
  std::string targets;
  for (const Target& t : p.m.targets) targets += "target " + t.kind + " " + std::to_string(t.lufs) + "\n";
  for (Entry& e : p.m.entries) {
    // These checks wait for the end of the text, when an entry's layers and the list of targets
    // are complete.
    if (e.layers.empty()) {
      p.m.errors.push_back("line " + std::to_string(e.line) + ": " + e.name + " has no say or sox");
    }
    if (!e.kind.empty() && !TargetOf(p.m, e.kind)) {
      p.m.errors.push_back("line " + std::to_string(e.line) + ": no target for the kind " + e.kind);
    }
    // Entries with a kind take in all the targets, so changing one kind's target changes the
    // recipes of the other kinds too; entries without a kind keep theirs.
    if (!e.kind.empty()) e.recipe += targets;
    // A target of -16 with a level of -3 gives -19.
    if (const double* t = e.kind.empty() ? nullptr : TargetOf(p.m, e.kind)) e.targetLufs = *t + e.levelDb;
  }
  return p.m;
}

// The pointer leads into m.targets, so it holds only while the manifest lives and that list is
// unchanged. If a kind is listed twice, the first one counts.
const double* TargetOf(const Manifest& m, const std::string& kind) {
  for (const Target& t : m.targets)
    if (t.kind == kind) return &t.lufs;
  return nullptr;
}

std::string ToPath(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// Walks each path folder by folder and remembers the first spelling of every prefix, so a clash is
// found at the folder where it begins.
std::vector<std::string> CheckNames(const std::vector<Entry>& entries) {
  std::vector<std::string> errors;
  std::map<std::string, std::string> seen;  // lower-case path prefix -> its spelling
  for (const Entry& e : entries) {
    const std::string where = "line " + std::to_string(e.line) + ": " + e.name;
    const std::string path = ToPath(e.name);
    // Refuses ".." anywhere, even inside a longer name such as "a..b".
    if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos) {
      errors.push_back(where + ": not a name inside the game directory");
      continue;
    }
    for (std::size_t at = 0;;) {
      const auto slash = path.find('/', at);
      // At the last part there is no slash, and substr then takes the whole path.
      const std::string prefix = path.substr(0, slash);
      std::string lower = prefix;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const auto [it, fresh] = seen.emplace(lower, prefix);
      // Files may share a folder spelled alike, but a whole path seen before is always a clash.
      // After "level1/a", "level1/b" passes, "Level1/c" fails at the folder and a second
      // "level1/a" fails at its end.
      if (!fresh && (it->second != prefix || slash == std::string::npos)) {
        errors.push_back(where + " clashes with " + it->second + " (the game matches names without regard to case)");
        // One message an entry is enough; deeper prefixes would repeat the same clash.
        break;
      }
      if (slash == std::string::npos) break;
      at = slash + 1;
    }
  }
  return errors;
}

}  // namespace soundgen
