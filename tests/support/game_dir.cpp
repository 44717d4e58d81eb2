/*
 * Builds throwaway game folders and runs the headless driver in them. A sound is made as samples,
 * wrapped by MakeWav, given a scrambled header and written; the plain waves skip the scrambling.
 * RunScript feeds a script to the driver and turns each line of its output into a flat record of
 * keys and text values, which the SimResult queries then search in order.
 */
#include "tests/support/game_dir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "game/audio/plain_waves.h"
#include "game/audio/vgz_format.h"
#include "game/screens/menu_sounds.h"
#include "tools/sim/driver.h"

namespace fs = std::filesystem;

namespace testkit {
namespace {

// Low byte first, as WAV requires: 0x1234 becomes 34 12. Higher bits are dropped by the casts.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Low half first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

void PutTag(std::vector<uint8_t>& v, const char* tag) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}

// On Linux a backslash is an ordinary character, so without this a name such as "a\b" would become
// one file instead of a file in a folder.
std::string ToSlash(std::string_view relative) {
  std::string s(relative);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

}  // namespace

// For stereo the samples must already be interleaved; the size is taken from the number of
// samples, not of frames.
std::vector<uint8_t> MakeWav(int rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> w;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  PutTag(w, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes, plus the data.
  Put32(w, 36 + dataBytes);
  PutTag(w, "WAVE");
  PutTag(w, "fmt ");
  Put32(w, 16);
  Put16(w, 1);
  Put16(w, static_cast<uint32_t>(channels));
  Put32(w, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame, at two bytes a sample: 22050 Hz mono gives 44100 and
  // 2.
  Put32(w, static_cast<uint32_t>(rate * channels * 2));
  Put16(w, static_cast<uint32_t>(channels * 2));
  Put16(w, 16);
  PutTag(w, "data");
  Put32(w, dataBytes);
  for (int16_t s : samples) Put16(w, static_cast<uint16_t>(s));
  return w;
}

std::vector<int16_t> Tone(int rate, int channels, double hz, int ms, double amplitude) {
  // Multiplying before dividing keeps the precision: 22050 * 100 / 1000 is 2205 frames, where
  // 22050 / 1000 first would give 2200.
  const std::size_t frames = static_cast<std::size_t>(rate) * static_cast<std::size_t>(ms) / 1000;
  std::vector<int16_t> s;
  s.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    // The phase comes from the frame number, so no error builds up. The amplitude has to stay
    // within 1 for the peak to fit 16 bits; 0.5 peaks near 16384.
    const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) s.push_back(static_cast<int16_t>(std::lround(v)));
  }
  return s;
}

GameDir::GameDir() {
  std::string templ = (fs::temp_directory_path() / "kickvox-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ + "/";
}

GameDir::~GameDir() {
  std::error_code ec;
  // The error_code overload does not throw on a file system error, which matters in a destructor.
  fs::remove_all(path_, ec);
}

void GameDir::WriteFile(std::string_view relative, const std::vector<uint8_t>& bytes) const {
  const fs::path p = fs::path(path_) / ToSlash(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void GameDir::WriteText(std::string_view relative, std::string_view text) const {
  WriteFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void GameDir::Remove(std::string_view relative) const {
  std::error_code ec;
  fs::remove(fs::path(path_) / ToSlash(relative), ec);
}

void GameDir::WriteSound(std::string_view relative, int ms, double hz, int channels) const {
  std::vector<uint8_t> wav = MakeWav(22050, channels, Tone(22050, channels, hz, ms));
  // Works in place on the finished image, so it has to come after MakeWav and before the write.
  vgz::ScrambleHeader(wav.data(), wav.size());
  WriteFile(relative, wav);
}

void GameDir::WriteNoise(std::string_view relative, int ms) const {
  std::vector<int16_t> samples(static_cast<std::size_t>(22050 * ms / 1000));
  // A fixed start value gives the same noise in every run, so measurements on it can be repeated.
  uint32_t x = 12345;
  for (int16_t& s : samples) {
    x = x * 1664525u + 1013904223u;
    // The upper 16 bits, 0 to 65535, are shifted to -32768 to 32767 and then quartered, so samples
    // lie between -8192 and 8191.
    s = static_cast<int16_t>(static_cast<int32_t>(x >> 16) - 32768) / 4;
  }
  std::vector<uint8_t> wav = MakeWav(22050, 1, samples);
  vgz::ScrambleHeader(wav.data(), wav.size());
  WriteFile(relative, wav);
}

void GameDir::WriteStartupFiles(int soundMs, int introMs) const {
  for (auto names : {MainMenuSoundNames(), DifficultySoundNames(), NumberSoundNames(), LessonsMenuSoundNames()})
    for (const std::string& name : names) WriteSound(name, soundMs);
  WriteSound(kIntroSoundName, introMs, 330);
  // The entries are printf patterns, so each is expanded to a file name first. These files keep an
  // ordinary WAV header.
  for (const char* format : kPlainWaves) {
    char relative[256];
    std::snprintf(relative, sizeof relative, format, "");
    WriteFile(relative, MakeWav(22050, 1, Tone(22050, 1, 550, 300)));
  }
  WriteText("config.dat", "Blue\nSky\nnone\nsky7");
}

std::string TraceLine::Str(const std::string& key) const {
  auto it = fields.find(key);
  return it == fields.end() ? std::string{} : it->second;
}

// A missing key gives -999999, which sets it apart from a real 0 or -1. Text that is no number,
// such as null, gives 0.
int64_t TraceLine::Int(const std::string& key) const {
  auto it = fields.find(key);
  return it == fields.end() ? -999999 : std::strtoll(it->second.c_str(), nullptr, 10);
}

namespace {

// A cursor over one trace line, reading it a token at a time.
struct TraceReader {
  // A reference, so the line must outlive the reader.
  const std::string& line;
  std::size_t i = 0;

  // False past the end, so callers need no bounds check of their own.
  [[nodiscard]] bool At(char c) const { return i < line.size() && line[i] == c; }

  // Braces are skipped just like commas, so the end of a nested object needs no bookkeeping.
  void SkipSeparators() {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '{' || line[i] == '}')) ++i;
  }

  // A quoted string with its escapes undone; the cursor stands on its opening quote.
  std::string String() {
    std::string s;
    ++i;
    for (; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        ++i;
        // Apart from \n, an escape yields the character after the backslash, which covers \" and
        // \\.
        s += line[i] == 'n' ? '\n' : line[i];
      } else {
        s += line[i];
      }
    }
    ++i;
    return s;
  }

  // A list as it stands, brackets and quotes included.
  std::string RawList() {
    const std::size_t start = i;
    // Brackets count only outside quotes. For [[1],["]"]] the depth goes 1, 2, 1, 2, ignores the
    // quoted bracket, then falls to 1 and 0, where the list ends.
    int depth = 0;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
        // Steps over the escaped character so that \" does not close the string.
        if (c == '\\') ++i;
        else if (c == '"') quoted = false;
      } else if (c == '"') {
        quoted = true;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        // Moves past the closing bracket so that the slice below includes it.
        ++i;
        break;
      }
    }
    return line.substr(start, i - start);
  }

  // A number, true or null: up to the next comma or closing brace.
  std::string Bare() {
    const std::size_t start = i;
    while (i < line.size() && line[i] != ',' && line[i] != '}') ++i;
    return line.substr(start, i - start);
  }
};

}  // namespace

// Flat JSON objects as the trace writes them; the fields of a nested object (the
// "state" object's included) are lifted to the top, a list is kept raw.
TraceLine ParseTraceLine(const std::string& line) {
  TraceLine t;
  TraceReader r{line};
  // Each round starts at a key's opening quote, and anything else ends the loop.
  // {"ev":"state","t":5,"state":{"x":1}} gives the fields ev, t and x; the outer key "state" gets
  // none. If a key repeats, the later value wins.
  for (r.SkipSeparators(); r.At('"'); r.SkipSeparators()) {
    const std::string key = r.String();
    if (r.At(':')) ++r.i;
    if (r.At('{')) ++r.i;  // descend: nested fields join the top level
    else if (r.At('"')) t.fields[key] = r.String();
    else if (r.At('[')) t.fields[key] = r.RawList();
    else t.fields[key] = r.Bare();
  }
  t.ev = t.Str("ev");
  t.t = t.Int("t");
  return t;
}

std::vector<TraceLine> SimResult::Events(std::string_view ev) const {
  std::vector<TraceLine> out;
  for (const TraceLine& l : lines)
    if (l.ev == ev) out.push_back(l);
  return out;
}

// An empty name matches any line of that event; otherwise the line's "name" field must be equal.
int SimResult::IndexOf(std::string_view ev, std::string_view name) const {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].ev == ev && (name.empty() || lines[i].Str("name") == name)) return static_cast<int>(i);
  return -1;
}

bool SimResult::Has(std::string_view ev, std::string_view name) const { return IndexOf(ev, name) >= 0; }

TraceLine SimResult::LastState() const {
  std::vector<TraceLine> states = Events("state");
  // Without a state line the result is an empty record, whose Int lookups then give -999999.
  return states.empty() ? TraceLine{} : states.back();
}

SimResult RunScript(const std::string& dir, const std::string& script, uint32_t seed, const std::string& wavPath) {
  SimOptions options;
  options.dir = dir;
  options.seed = seed;
  options.wavPath = wavPath;
  options.noRender = true;  // rendered only when a WAV is asked for
  std::istringstream in(script);
  std::ostringstream out, err;
  SimResult r;
  r.status = RunSim(options, in, out, err);
  r.raw = out.str();
  std::istringstream lines(r.raw);
  std::string line;
  while (std::getline(lines, line)) r.lines.push_back(ParseTraceLine(line));
  return r;
}

}  // namespace testkit
