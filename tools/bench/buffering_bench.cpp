// kickvox-buffering-bench: the output buffering the game's sound device runs with
// (OpenAL Soft's null backend unless ALSOFT_DRIVERS says otherwise).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio.h"

namespace fs = std::filesystem;

int main() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::string dir = (fs::temp_directory_path() / "kickvox-bench-al-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  platform::AudioPrepareLowLatency(dir + "/");
  if (!platform::AudioOpen({})) {
    std::printf("buffering: no output device could be opened\n");
    fs::remove_all(dir);
    return 1;
  }
  const platform::AudioBuffering b = platform::AudioBufferingInForce();
  std::printf("buffering in force: %d frames x %d periods at %d Hz = %.1f ms, %s\n", b.periodFrames, b.periods,
              b.frequency, b.frequency ? 1000.0 * b.periodFrames * b.periods / b.frequency : 0.0,
              b.hrtf ? ("HRTF " + b.hrtfName).c_str() : "no HRTF");
  platform::AudioClose();
  fs::remove_all(dir);
  return 0;
}
