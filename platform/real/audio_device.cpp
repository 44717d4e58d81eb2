// The sound card through OpenAL Soft: short output buffering, the device the
// programs play on, and plain waves on a device of their own.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/openal/openal_state.h"

namespace platform {
namespace {

constexpr int kLowLatencyPeriodFrames = 256;
constexpr int kLowLatencyPeriods = 3;
int configuredPeriods = 3;

// True when one of the player's OpenAL configuration files sets the buffering.
bool UserConfigSetsBuffering(const char* playerConf) {
  std::vector<std::string> files = {"/etc/xdg/alsoft.conf", "/etc/openal/alsoft.conf"};
  if (playerConf) files.push_back(playerConf);
  if (const char* home = std::getenv("HOME")) {
    files.push_back(std::string(home) + "/.alsoftrc");
    files.push_back(std::string(home) + "/.config/alsoft.conf");
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) files.push_back(std::string(xdg) + "/alsoft.conf");
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '#') continue;
      if (line.compare(start, 11, "period_size") == 0 || line.compare(start, 7, "periods") == 0)
        return true;
    }
  }
  return false;
}

}  // namespace

void AudioPrepareLowLatency(const std::string& configDir) {
  configuredPeriods = 3;
  const char* playerConf = std::getenv("ALSOFT_CONF");
  if (UserConfigSetsBuffering(playerConf)) return;
  // OpenAL Soft's default (3 x 1024 frames) is about 70 ms: too late for a kick on the beat.
  // The player's own ALSOFT_CONF file follows ours, so everything it sets still holds.
  std::string text = "# Written by Kickvox: short output buffering so the ball is heard when it is there.\n"
                     "[general]\nperiod_size = " + std::to_string(kLowLatencyPeriodFrames) +
                     "\nperiods = " + std::to_string(kLowLatencyPeriods) + "\n";
  if (playerConf) {
    std::ifstream in(playerConf);
    std::stringstream theirs;
    theirs << in.rdbuf();
    text += "\n# From " + std::string(playerConf) + "\n" + theirs.str();
  }
  const std::string path = configDir + "openal-buffering.conf";
  std::ofstream out(path, std::ios::trunc);
  out << text;
  if (!out) return;
  out.close();
  setenv("ALSOFT_CONF", path.c_str(), 1);
  configuredPeriods = kLowLatencyPeriods;
}

bool AudioOpen(const AudioOptions& options) {
  if (audio.device) return true;
  std::vector<ALCint> attrs = BaseContextAttributes(options.hrtf);
  // Ask for the short period too (a refresh of frequency / period): some backends only read this.
  attrs.insert(attrs.end(), {ALC_REFRESH, 44100 / kLowLatencyPeriodFrames, 0});
  if (!MakeGameContext(alcOpenDevice(nullptr), attrs)) return false;
  // One line for the player or a bug report: what the sound card is really running.
  const AudioBuffering b = AudioBufferingInForce();
  std::fprintf(stderr, "kickvox: sound %d Hz, %d frames x %d periods (%.1f ms), %s\n", b.frequency,
               b.periodFrames, b.periods, b.frequency ? 1000.0 * b.periodFrames * b.periods / b.frequency : 0.0,
               b.hrtf ? ("HRTF " + b.hrtfName).c_str() : "plain panning");
  return true;
}

AudioBuffering AudioBufferingInForce() { return ReadBuffering(configuredPeriods); }

void AudioPoll() {
  if (audio.device) ReportFinishedSounds();
}

bool AudioPlayWaveFile(const std::string& path) {
  PlainWave wave;
  if (!LoadPlainWave(path, wave)) return false;
  WaveOnDevice player;
  if (!player.Start(alcOpenDevice(nullptr), nullptr, wave)) return false;
  while (player.Playing()) ClockYield(10);
  // The sound card still holds the last periods: let them be heard.
  ClockYield(100);
  return true;
}

}  // namespace platform
