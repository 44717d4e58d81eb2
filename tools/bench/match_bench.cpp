// kickvox-match-bench --dir GAMEDIR [--seed N]: a whole match against the computer
// (45-minute halves, no keys after the level is chosen) in the headless driver, with
// full-rate audio rendering and with the low-rate loopback; game seconds per wall-clock
// second of each, and the peak memory of the process.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/sim/driver.h"

namespace fs = std::filesystem;

namespace {

// A private game directory: links to the sound folders and a profile of its own.
std::string MakeGameDir(const std::string& source) {
  std::string dir = (fs::temp_directory_path() / "kickvox-match-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return {};
  for (const auto& entry : fs::directory_iterator(source))
    if (entry.is_directory())
      fs::create_directory_symlink(fs::absolute(entry.path()), fs::path(dir) / entry.path().filename());
  std::ofstream(dir + "/config.dat") << "Bench\nMark\nnone\nbench";
  return dir + "/";
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Game time (ms) at which the match handed over to the game-over screen; -1 if never.
long long MatchEndMs(const std::string& trace) {
  const std::string marker = "\"ev\":\"screen\",\"screen\":10}";
  const std::size_t at = trace.find(marker);
  if (at == std::string::npos) return -1;
  const std::size_t line = trace.rfind("{\"t\":", at);
  return std::atoll(trace.c_str() + line + 5);
}

void RunMatch(const std::string& dir, uint32_t seed, bool lowRate) {
  SimOptions options;
  options.dir = dir;
  options.seed = seed;
  options.lowRateAudio = lowRate;
  // Skip the intro, start game, Enter on the hint chooses easy; then the match runs alone.
  const int gameSeconds = 9000;
  std::istringstream script("key Ctrl\ntick 5\nkey Enter\ntick 5\nkey Enter\nwait " +
                            std::to_string(gameSeconds * 1000) + "\n");
  std::ostringstream trace, errors;
  const auto start = std::chrono::steady_clock::now();
  RunSim(options, script, trace, errors);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long end = MatchEndMs(trace.str());
  std::printf("%-34s %7.0f game s per wall s (%d game s in %.1f s); match ended at %.0f game s\n",
              lowRate ? "match, low-rate loopback (8 kHz):" : "match, rendering at 44.1 kHz HRTF:",
              gameSeconds / wall, gameSeconds, wall, static_cast<double>(end) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  uint32_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) source = argv[++i];
    else if (arg == "--seed" && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
  }
  if (source.empty()) {
    std::fprintf(stderr, "usage: kickvox-match-bench --dir GAMEDIR [--seed N]\n");
    return 2;
  }
  setenv("ALSOFT_DRIVERS", "null", 0);
  const std::string dir = MakeGameDir(source);
  if (dir.empty()) return 1;
  RunMatch(dir, seed, true);
  std::printf("peak memory after the low-rate match: %ld kB\n", PeakKb());
  RunMatch(dir, seed, false);
  std::printf("peak memory after both matches:       %ld kB\n", PeakKb());
  fs::remove_all(dir);
  return 0;
}
