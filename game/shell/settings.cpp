/*
 * Turns "key = value" text into a Settings record and back, and holds the record in force for this
 * run. ParseText splits the text into lines and gives each known key to Apply, which checks the
 * value and stores it over the default. SettingsLoad acts on what ParseText noted about readable,
 * present, refused and clamped lines: it reports, fills in missing keys and writes the file back
 * only when a key was added. SettingsParse uses the same parser but leaves the record in force
 * alone. GameSettings shows plain defaults until SettingsLoad has run.
 */
#include "game/shell/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "common/text/trim.h"
#include "platform/files.h"
#include "platform/random_bytes.h"

namespace {

Settings current;

// Far beyond any real settings file; a bigger one is not ours to rewrite.
constexpr std::size_t kMaxSettingsBytes = std::size_t{64} * 1024;

// The values index kKeyNames and Parsed::present, and their order is the order in which missing
// keys are appended. The four levels must stay together, since IsLevel tests a range.
enum Key : unsigned {
  kServiceUrl,
  kInstallationId,
  kScoreKey,
  kPeerPortBase,
  kListenAddress,
  kHrtf,
  kOutputLimiter,
  kSpeechLevel,
  kGameLevel,
  kCrowdLevel,
  kMusicLevel,
  kKeyCount
};
// Same order as Key. A new key needs its name at the matching position, or text would be applied
// to the wrong setting.
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "serviceUrl",    "installationId", "scoreKey",  "peerPortBase", "listenAddress", "hrtf",
    "outputLimiter", "speechLevel",    "gameLevel", "crowdLevel",   "musicLevel"};

bool IsLevel(unsigned key) { return key >= kSpeechLevel && key <= kMusicLevel; }

// Expects a level key; any other key would end up at musicLevel.
double Settings::*LevelField(unsigned key) {
  switch (key) {
    case kSpeechLevel: return &Settings::speechLevel;
    case kGameLevel: return &Settings::gameLevel;
    case kCrowdLevel: return &Settings::crowdLevel;
    default: return &Settings::musicLevel;
  }
}

double LevelFloor(unsigned key) {
  return key == kSpeechLevel || key == kGameLevel ? kPlayLevelMinDb : kBackgroundLevelMinDb;
}

// std::to_chars gives the shortest text that reads back as the same number, with a point whatever
// the locale: -4.5 becomes "-4.5", 0 becomes "0".
std::string FormatLevel(double db) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, db);
  return ec == std::errc{} ? std::string(text, end) : "0";
}

// A number of dB ("-6", "+3", "-4.5"); out of its bounds it is held at the nearer bound
// and clamped says so. False for anything else (the default stays).
bool ParseLevel(const std::string& value, unsigned key, double& level, std::string& clamped) {
  // std::from_chars takes a leading minus but no plus, so the plus of "+3" is stepped over.
  const std::size_t start = value.starts_with('+') ? 1 : 0;
  double v = 0;
  const char* end = value.data() + value.size();
  const auto [p, ec] = std::from_chars(value.data() + start, end, v);
  // The whole value must be a number: "-6 dB" is refused for its tail, and "inf" or "1e999" is
  // refused rather than clamped.
  if (ec != std::errc{} || p != end || !std::isfinite(v)) return false;
  // For example, -30 is held at -20 for speechLevel but stays -30 for crowdLevel, whose floor is
  // -40.
  const double held = std::clamp(v, LevelFloor(key), kLevelMaxDb);
  if (held != v)
    clamped = std::string(kKeyNames[key]) + " = " + value + " is beyond " + FormatLevel(LevelFloor(key)) + " to +" +
              FormatLevel(kLevelMaxDb) + " dB; " + FormatLevel(held) + " is used";
  level = held;
  return true;
}

std::string Trim(const std::string& s) { return std::string(text::Trim(s)); }

bool ParsePort(const std::string& value, int& port) {
  int v = 0;
  const char* end = value.data() + value.size();
  const auto [p, ec] = std::from_chars(value.data(), end, v);
  // The base is the first of eight ports, so 65528 is the highest that fits: 65528 + 7 = 65535.
  // Trailing text and numbers too big for an int are refused too.
  if (ec != std::errc{} || p != end || v <= 0 || v > 65528) return false;
  port = v;
  return true;
}

// The words must match exactly, in lower case; on is left untouched when the value is refused.
bool ParseSwitch(const std::string& value, bool& on) {
  if (value == "1" || value == "on" || value == "true") on = true;
  else if (value == "0" || value == "off" || value == "false") on = false;
  else return false;
  return true;
}

// Sets one key from its text; false when the value is not acceptable (the default stays).
// clamped: a level held at its bound, said on standard error.
bool Apply(Settings& s, unsigned key, const std::string& value, std::string& clamped) {
  if (IsLevel(key)) return ParseLevel(value, key, s.*LevelField(key), clamped);
  switch (key) {
    case kServiceUrl: {
      std::string url = value;
      while (url.ends_with('/')) url.pop_back();  // paths bring their own '/'
      // Checked after the slashes go: "http://" alone names no host and would read back as "http:".
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
      s.serviceUrl = url;
      return true;
    }
    case kInstallationId:
      if (value.empty()) return false;
      s.installationId = value;
      return true;
    case kScoreKey:
      if (value.size() != 6) {
        // A wrong key makes the service refuse every score: the player hears why at start-up.
        s.warning =
            "The scoreKey in settings.ini must be exactly six characters.\n"
            "The default key is used for now, so the service may refuse your scores.";
        return false;
      }
      s.scoreKey = value;
      return true;
    case kPeerPortBase: return ParsePort(value, s.peerPortBase);
    case kListenAddress:
      if (value.empty()) return false;
      s.listenAddress = value;
      return true;
    case kHrtf: return ParseSwitch(value, s.hrtf);
    case kOutputLimiter: return ParseSwitch(value, s.outputLimiter);
    default: return false;
  }
}

// What one pass over the text found. When readable is false the other fields may be half filled
// and must not be used.
struct Parsed {
  Settings values;
  bool readable = true;  // every line a comment, blank or "key = value"
  std::array<bool, kKeyCount> present{};
  std::vector<std::string> invalid;  // "key = value" lines whose value was refused
  std::vector<std::string> clamped;  // levels held at a bound
};

Parsed ParseText(const std::string& text) {
  Parsed r;
  // A NUL byte marks the content as something other than text, so nothing of it is taken.
  if (text.find('\0') != std::string::npos) {
    r.readable = false;
    return r;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    // The split is at the first '=', so a value may itself contain one.
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) {
      r.readable = false;
      return r;
    }
    const std::string key = Trim(t.substr(0, eq));
    const std::string value = Trim(t.substr(eq + 1));
    for (unsigned k = 0; k < kKeyCount; ++k) {
      if (key != kKeyNames[k]) continue;
      // Set even when the value is then refused: SettingsLoad must not append a second line for a
      // key the player already wrote.
      r.present[k] = true;
      std::string clamped;
      if (!Apply(r.values, k, value, clamped)) r.invalid.push_back(t);
      if (!clamped.empty()) r.clamped.push_back(clamped);
    }
  }
  return r;
}

// Twelve random bytes as 24 lower-case hex digits. An empty result means no random bytes were to
// be had, and callers then keep the id out of the file.
std::string NewInstallationId() {
  uint8_t bytes[12] = {};
  if (!platform::RandomBytes(bytes, sizeof bytes)) return {};
  std::string id;
  char hex[3];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    id += hex;
  }
  return id;
}

// One line in the form ParseText reads back, used to append a single missing key; the level keys
// share the default case.
std::string KeyLine(const Settings& s, unsigned key) {
  const std::string name = kKeyNames[key];
  switch (key) {
    case kServiceUrl: return name + " = " + s.serviceUrl + "\n";
    case kInstallationId: return name + " = " + s.installationId + "\n";
    case kScoreKey: return name + " = " + s.scoreKey + "\n";
    case kPeerPortBase: return name + " = " + std::to_string(s.peerPortBase) + "\n";
    case kListenAddress: return name + " = " + s.listenAddress + "\n";
    case kHrtf: return name + " = " + (s.hrtf ? "1" : "0") + "\n";
    case kOutputLimiter: return name + " = " + (s.outputLimiter ? "1" : "0") + "\n";
    default: return name + " = " + FormatLevel(s.*LevelField(key)) + "\n";
  }
}

bool Write(const std::string& path, const std::string& text) {
  if (platform::WriteFileReplacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size())) return true;
  std::fprintf(stderr, "kickvox: %s could not be written; the settings hold for this run only\n", path.c_str());
  return false;
}

// A file we cannot read or understand may hold the player's installationId: it is never
// replaced. This run goes on with the defaults and no identity of its own.
void UseDefaultsAndLeaveTheFile(const std::string& path, const char* why) {
  std::fprintf(stderr, "kickvox: %s %s; using the default settings and leaving the file as it is\n", path.c_str(), why);
  current = Settings{};
}

}  // namespace

Settings SettingsParse(const std::string& text, bool& complete) {
  const Parsed p = ParseText(text);
  if (!p.readable) {
    complete = false;
    return Settings{};
  }
  // A clamped level still counts as acceptable here; only refused values and missing keys make the
  // text incomplete.
  complete = p.invalid.empty();
  for (bool seen : p.present) complete = complete && seen;
  return p.values;
}

// The key names are spelled out here and must match kKeyNames, or ParseText would ignore the line
// on the next read. The warning is not saved.
std::string SettingsFormat(const Settings& s) {
  std::ostringstream out;
  out << "# Kickvox installation settings\n"
      << "# Matchmaking and high-score service\nserviceUrl = " << s.serviceUrl << "\n"
      << "installationId = " << s.installationId << "\n"
      << "scoreKey = " << s.scoreKey << "\n"
      << "# Partner play: first of the eight peer ports, and the address to listen on\n"
      << "peerPortBase = " << s.peerPortBase << "\n"
      << "listenAddress = " << s.listenAddress << "\n"
      << "# 1: 3D sounds through HRTF (headphones); 0: plain panning\n"
      << "hrtf = " << (s.hrtf ? 1 : 0) << "\n"
      << "# 1: the sound library's limiter on the mix (the mix stays below full scale without it)\n"
      << "outputLimiter = " << (s.outputLimiter ? 1 : 0) << "\n"
      << "# Your own sound levels in dB (0 as made; speech and game -20 to +6, crowd and music -40 to +6)\n"
      << "speechLevel = " << FormatLevel(s.speechLevel) << "\n"
      << "gameLevel = " << FormatLevel(s.gameLevel) << "\n"
      << "crowdLevel = " << FormatLevel(s.crowdLevel) << "\n"
      << "musicLevel = " << FormatLevel(s.musicLevel) << "\n";
  return out.str();
}

void SettingsLoad(const std::string& dir) {
  const std::string path = dir + kSettingsFileName;
  if (!platform::FileExists(path)) {
    current = Settings{};
    current.installationId = NewInstallationId();
    // No file is written without an id: an empty installationId line would count as present and be
    // refused at the next start, while a missing file makes that start try again.
    if (current.installationId.empty()) {
      std::fprintf(stderr, "kickvox: no random bytes for an installationId; %s not written\n", path.c_str());
      return;
    }
    (void)Write(path, SettingsFormat(current));
    return;
  }
  // One byte more than the limit, so an oversized file can be told from one that just fits: 65536
  // bytes are accepted, 65537 are too large.
  std::string text(kMaxSettingsBytes + 1, '\0');
  const int64_t n = platform::ReadFileInto(path, reinterpret_cast<uint8_t*>(text.data()), text.size());
  if (n < 0) return UseDefaultsAndLeaveTheFile(path, "cannot be read (not a readable regular file)");
  if (static_cast<std::size_t>(n) > kMaxSettingsBytes) return UseDefaultsAndLeaveTheFile(path, "is too large");
  // Cuts off the unused zero bytes; left in, they would make ParseText call the file unreadable.
  text.resize(static_cast<std::size_t>(n));
  Parsed p = ParseText(text);
  if (!p.readable) return UseDefaultsAndLeaveTheFile(path, "holds a line that is not \"key = value\"");
  current = p.values;
  for (const std::string& line : p.invalid)
    std::fprintf(stderr, "kickvox: %s: invalid setting \"%s\"; the default is used\n", path.c_str(), line.c_str());
  for (const std::string& line : p.clamped) std::fprintf(stderr, "kickvox: %s: %s\n", path.c_str(), line.c_str());

  // Missing keys are added after everything the player wrote, comments and unknown keys included.
  std::string added;
  for (unsigned k = 0; k < kKeyCount; ++k) {
    if (p.present[k]) continue;
    if (k == kInstallationId) {
      current.installationId = NewInstallationId();
      // The key stays missing from the file, so the next start tries for an id again.
      if (current.installationId.empty()) continue;
    }
    added += KeyLine(current, k);
  }
  // With no key missing the file is not rewritten, even if some values were refused or clamped.
  if (added.empty()) return;
  // Without the newline the first added key would run into the player's last line, as in "hrtf =
  // 1musicLevel = 0", and spoil both.
  if (!text.empty() && text.back() != '\n') text += '\n';
  (void)Write(path, text + added);
}

const Settings& GameSettings() { return current; }
