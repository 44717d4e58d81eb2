// The sound card through OpenAL Soft: short output buffering, the device the
// programs play on, and plain waves on a device of their own.
#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_watch.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/openal/openal_state.h"

namespace platform {
namespace {

constexpr int kLowLatencyPeriodFrames = 256;
constexpr int kOwnPagesFromBytes = 256 * 1024;
// The rate the sounds and the HRTF data set are made for (the library's own default
// was raised to 48 kHz in later versions).
constexpr int kOutputRate = 44100;
constexpr int kLowLatencyPeriods = 2;      // with a real-time mixer
constexpr int kNormalPriorityPeriods = 3;  // a mixer at normal priority needs the third to stay ahead
constexpr int kLibraryDefaultPeriods = 3;
// Configuration files are a few lines; anything longer is cut here rather than read for ever.
constexpr std::size_t kMaxConfigBytes = std::size_t{64} * 1024;

// The keys of OpenAL Soft's [general] section the game has a default for; 0 / -1 /
// false when no file sets them.
struct BufferingKeys {
  int periodSize = 0;
  int periods = 0;
  int rtPrio = -1;
  int frequency = 0;
  bool hrtf = false;     // `hrtf` (true or false; "auto" leaves it to the program) or `stereo-encoding`
  bool limiter = false;  // `output-limiter`
};

struct Prepared {
  int periods = kLibraryDefaultPeriods;  // as the configuration in force says
  bool rtRequested = false;
  bool rtRefused = false;      // said once on start-up
  bool playerHrtf = false;     // the player's configuration decides HRTF
  bool playerLimiter = false;  // and the limiter
};
Prepared prepared;
bool realTimeMixer = false;  // a thread the library started runs at real-time priority

std::string ReadConfigText(const std::string& path) {
  std::string text(kMaxConfigBytes, '\0');
  const int64_t n = ReadFileInto(path, reinterpret_cast<uint8_t*>(text.data()), text.size());
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t\r");
  std::string t = s.substr(a, b - a + 1);
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
  return t;
}

// Applies one file's [general] buffering keys over keys, as the library reads them (last file wins).
void ApplyConfig(const std::string& text, BufferingKeys& keys) {
  bool general = true;  // keys before any section belong to [general]
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      general = line.compare(0, 9, "[general]") == 0;
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!general || eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    const int number = std::atoi(value.c_str());
    if (key == "period_size") keys.periodSize = number;
    else if (key == "periods") keys.periods = number;
    else if (key == "rt-prio") keys.rtPrio = number;
    else if (key == "frequency") keys.frequency = number;
    else if (key == "hrtf")
      keys.hrtf = strcasecmp(value.c_str(), "true") == 0 || strcasecmp(value.c_str(), "false") == 0;
    else if (key == "stereo-encoding") keys.hrtf = true;
    else if (key == "output-limiter") keys.limiter = true;
  }
}

// The files OpenAL Soft 1.19 reads, in its order (later ones win), up to but not
// including ALSOFT_CONF.
std::vector<std::string> LibraryConfigFiles() {
  std::vector<std::string> files = {"/etc/openal/alsoft.conf"};
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs && *dirs ? dirs : "/etc/xdg";
  std::vector<std::string> xdg;
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t colon = list.find(':', at);
    if (colon == std::string::npos) colon = list.size();
    if (colon > at) xdg.push_back(list.substr(at, colon - at) + "/alsoft.conf");
    at = colon + 1;
  }
  files.insert(files.end(), xdg.rbegin(), xdg.rend());  // the first folder is the most important
  const char* home = std::getenv("HOME");
  if (home && *home) files.push_back(std::string(home) + "/.alsoftrc");
  const char* xdgHome = std::getenv("XDG_CONFIG_HOME");
  if (xdgHome && *xdgHome) files.push_back(std::string(xdgHome) + "/alsoft.conf");
  else if (home && *home) files.push_back(std::string(home) + "/.config/alsoft.conf");
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string path(exe, static_cast<std::size_t>(n));
    files.push_back(path.substr(0, path.rfind('/') + 1) + "alsoft.conf");
  }
  return files;
}

// The library asks for real-time priority with this very call on its mixer thread;
// it only logs a refusal, so ask first on a thread of our own.
bool RealTimePriorityAllowed() {
  bool allowed = false;
  std::thread probe([&allowed] {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    allowed = pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
  });
  probe.join();
  return allowed;
}

std::set<int> ThreadIds() {
  std::set<int> ids;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ids.insert(std::atoi(e->d_name));
    ::closedir(d);
  }
  return ids;
}

// Whether a thread that appeared since before runs at real-time priority: the mixer
// thread is one of them (this OpenAL Soft does not name it).
bool NewThreadRunsRealTime(const std::set<int>& before) {
  for (int id : ThreadIds()) {
    if (before.count(id)) continue;
    // The library asks for SCHED_RR | SCHED_RESET_ON_FORK, and the flag reads back with the policy.
    const int policy = sched_getscheduler(id) & ~SCHED_RESET_ON_FORK;
    if (policy == SCHED_RR || policy == SCHED_FIFO) return true;
  }
  return false;
}

// KICKVOX_MIXER_LATENESS: how often the mixer fell behind while the game ran, said on closing.
void ReportLateness() {
  const MixerLateness r = AudioWatchLatenessStop();
  const AudioBuffering b = AudioBufferingInForce();
  const double bufferMs = b.frequency ? 1000.0 * b.periodFrames * b.periods / b.frequency : 0.0;
  std::fprintf(stderr,
               "kickvox: sound mixer late by a whole buffer (%.1f ms) %d times in %.0f s, by two periods %d times; "
               "worst lag %.1f ms\n",
               bufferMs, r.lateByBuffer, r.seconds, r.lateByTwoPeriods, r.worstMs);
}

}  // namespace

void AudioPrepareLowLatency(const std::string& configDir) {
  prepared = Prepared{};
  BufferingKeys player;
  for (const std::string& file : LibraryConfigFiles()) ApplyConfig(ReadConfigText(file), player);
  const char* playerConfPath = std::getenv("ALSOFT_CONF");
  const std::string playerConf = playerConfPath && *playerConfPath ? ReadConfigText(playerConfPath) : std::string();
  ApplyConfig(playerConf, player);

  // OpenAL Soft's default (3 x 1024 frames) is about 70 ms: too late for a kick on the beat.
  // What the player sets wins; the rest is ours.
  BufferingKeys ours = player;
  if (ours.rtPrio < 0) ours.rtPrio = 1;
  prepared.rtRequested = ours.rtPrio > 0;
  const bool realTime = prepared.rtRequested && RealTimePriorityAllowed();
  if (ours.periodSize <= 0) ours.periodSize = kLowLatencyPeriodFrames;
  if (ours.frequency <= 0) ours.frequency = kOutputRate;
  prepared.playerHrtf = player.hrtf;
  prepared.playerLimiter = player.limiter;
  if (ours.periods <= 0) {
    ours.periods = realTime ? kLowLatencyPeriods : kNormalPriorityPeriods;
    prepared.rtRefused = prepared.rtRequested && !realTime;
  }
  prepared.periods = player.periods > 0 ? player.periods : kLibraryDefaultPeriods;

  // Our file replaces ALSOFT_CONF for the library, so the player's file follows ours in it
  // and everything else it sets still holds.
  std::string text =
      "# Written by Kickvox: short output buffering so the ball is heard when it is there.\n"
      "[general]\nperiod_size = " +
      std::to_string(ours.periodSize) + "\nperiods = " + std::to_string(ours.periods) +
      "\nrt-prio = " + std::to_string(ours.rtPrio) + "\nfrequency = " + std::to_string(ours.frequency) + "\n";
  if (!playerConf.empty()) text += "\n# From " + std::string(playerConfPath) + "\n" + playerConf + "\n";
  const std::string path = configDir + "openal-buffering.conf";
  if (configDir.empty() || !WriteFileReplacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
    std::fprintf(stderr, "kickvox: %s could not be written: the sound library's own, longer buffering is used\n",
                 path.c_str());
    prepared.rtRefused = false;
    return;
  }
  setenv("ALSOFT_CONF", path.c_str(), 1);
  prepared.periods = ours.periods;
  if (prepared.rtRefused)
    std::fprintf(stderr, "kickvox: real-time priority for the sound mixer was refused: %d periods instead of %d\n",
                 kNormalPriorityPeriods, kLowLatencyPeriods);
}

bool AudioOpen(const AudioOptions& options) {
  if (audio.device) return true;
  // Samples come and go with the screens (and the help pages with each play): blocks of
  // this size or more get pages of their own, given back when freed; glibc would
  // otherwise raise the threshold after the first such free and keep them in the heap.
  mallopt(M_MMAP_THRESHOLD, kOwnPagesFromBytes);
  // What the player's configuration sets is not asked for: the library's file decides,
  // as every version from 1.19 on lets it when the program leaves the key alone.
  std::vector<ALCint> attrs =
      BaseContextAttributes(prepared.playerHrtf ? std::nullopt : std::optional<bool>(options.hrtf),
                            prepared.playerLimiter ? std::nullopt : std::optional<bool>(options.limiter));
  attrs.push_back(0);
  const std::set<int> threadsBefore = ThreadIds();
  if (!MakeGameContext(alcOpenDevice(nullptr), attrs)) return false;
  realTimeMixer = NewThreadRunsRealTime(threadsBefore);
  // One line for the player or a bug report: what the sound card is really running.
  const AudioBuffering b = AudioBufferingInForce();
  std::fprintf(stderr,
               "kickvox: sound %d Hz%s, %d frames x %d periods (%.1f ms), device latency %.1f ms, %s mixer, %s, "
               "limiter %s\n",
               b.frequency,
               b.frequency == kOutputRate ? "" : " (not the 44100 Hz asked for: sounds and HRTF resampled)",
               b.periodFrames, b.periods, b.frequency ? 1000.0 * b.periodFrames * b.periods / b.frequency : 0.0,
               b.deviceLatencyMs, b.realTimeMixer ? "real-time" : "normal-priority",
               b.hrtf ? ("HRTF " + b.hrtfName).c_str() : "plain panning", b.limiter ? "on" : "off");
  const char* watchLateness = std::getenv("KICKVOX_MIXER_LATENESS");
  if (watchLateness && *watchLateness) {
    AudioWatchLatenessStart();
    audio.beforeClose = ReportLateness;
  }
  return true;
}

AudioBuffering AudioBufferingInForce() {
  AudioBuffering b = ReadBuffering(prepared.periods);
  b.realTimeMixer = audio.device && realTimeMixer;
  return b;
}

void AudioPoll() {
  if (!audio.device) return;
  ReportFinishedSounds();
  // The duck follows the wall clock here: the polls come every 10 to 50 ms.
  static auto last = std::chrono::steady_clock::now();
  const auto now = std::chrono::steady_clock::now();
  DuckAdvance(std::chrono::duration<double, std::milli>(now - last).count());
  last = now;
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
