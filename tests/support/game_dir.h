#pragma once
// Test fixtures: a throwaway game directory with short generated sounds, and
// runs of the headless driver with their trace parsed.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// A canonical 44-byte-header 16-bit PCM WAV image.
[[nodiscard]] std::vector<uint8_t> MakeWav(int rate, int channels, const std::vector<int16_t>& samples);
// A sine tone of ms milliseconds (mono, or the same tone on both channels).
[[nodiscard]] std::vector<int16_t> Tone(int rate, int channels, double hz, int ms, double amplitude = 0.5);

class GameDir {
 public:
  GameDir();
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }  // ends with '/'
  // Writes bytes under a backslash name, creating folders.
  void WriteFile(std::string_view relative, const std::vector<uint8_t>& bytes) const;
  void WriteText(std::string_view relative, std::string_view text) const;
  void Remove(std::string_view relative) const;
  // A ".vgz" (scrambled) tone under the name.
  void WriteSound(std::string_view relative, int ms, double hz = 440, int channels = 1) const;
  // A ".vgz" of white noise (broadband, as speech is), mono.
  void WriteNoise(std::string_view relative, int ms) const;
  // Everything start-up needs: the four menu sets, the intro, the plain waves, a profile.
  void WriteStartupFiles(int soundMs = 100, int introMs = 1000) const;

 private:
  std::string path_;
};

struct TraceLine {
  std::string ev;
  int64_t t = 0;
  std::map<std::string, std::string> fields;  // raw JSON values, strings unquoted
  [[nodiscard]] std::string Str(const std::string& key) const;
  [[nodiscard]] int64_t Int(const std::string& key) const;
};

struct SimResult {
  int status = 0;
  std::string raw;
  std::vector<TraceLine> lines;
  [[nodiscard]] std::vector<TraceLine> Events(std::string_view ev) const;
  [[nodiscard]] bool Has(std::string_view ev, std::string_view name = {}) const;
  // Index of the first line with ev (and name), -1 when none.
  [[nodiscard]] int IndexOf(std::string_view ev, std::string_view name = {}) const;
  // The fields of the last "state" line.
  [[nodiscard]] TraceLine LastState() const;
};

// Runs the driver on the script; nothing is rendered unless wavPath asks for the audio.
[[nodiscard]] SimResult RunScript(const std::string& dir, const std::string& script, uint32_t seed = 1,
                                  const std::string& wavPath = {});
[[nodiscard]] TraceLine ParseTraceLine(const std::string& line);

}  // namespace testkit
