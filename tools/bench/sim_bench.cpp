// kickvox-bench --dir GAMEDIR: how many seconds of game time the driver runs per
// wall-clock second with audio rendering, and peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/audio/sound.h"
#include "game/shell/game_state.h"
#include "platform/virtual/virtual_time.h"
#include "tools/sim/driver.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A private game directory: links to the sound folders and a profile of its own.
std::string MakeGameDir(const std::string& source) {
  // mkdtemp writes the six X's in place, which is why the path is a std::string whose data() can
  // be changed. An empty return tells main that no directory was made.
  std::string dir = (fs::temp_directory_path() / "kickvox-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return {};
  // Only folders are linked. Loose files of the source stay out, so the config.dat written below
  // is a new file and not the source's own.
  for (const auto& entry : fs::directory_iterator(source))
    if (entry.is_directory())
      fs::create_directory_symlink(fs::absolute(entry.path()), fs::path(dir) / entry.path().filename());
  std::ofstream(dir + "/config.dat") << "Bench\nMark\nnone\nbench";
  return dir + "/";
}

// Times a whole RunSim call, set-up included, on a two-line script. The wait is in milliseconds:
// 600 game seconds become "wait 600000". The trace goes to memory, so writing it to a terminal or
// disk does not slow the run.
void MenusIdle(const std::string& dir, int gameSeconds) {
  SimOptions options;
  options.dir = dir;
  std::istringstream script("key Ctrl\nwait " + std::to_string(gameSeconds * 1000) + "\n");
  std::ostringstream trace, errors;
  const auto start = std::chrono::steady_clock::now();
  RunSim(options, script, trace, errors);
  const double wall = Seconds(std::chrono::steady_clock::now() - start);
  std::printf("driver, menus idle:        %6.0f game s per wall s (%d game s in %.2f s)\n", gameSeconds / wall,
              gameSeconds, wall);
}

// Calls the game's sound functions directly, without a script. The game state, the virtual clock
// and the game directory are set before SoundInit and the loads. If SoundInit fails, no line is
// printed and main goes on to the memory figure.
void TwentyVoices(const std::string& dir, int gameSeconds) {
  ResetGameState();
  platform::VirtualReset(dir, 1);
  game.gameDir = dir;
  if (!SoundInit()) return;
  const char* flat[] = {"menu\\bgrn.vgz",           "game\\pause.vgz",
                        "level1\\ball.vgz",         "level1\\steps.vgz",
                        "menu\\arrows.vgz",         "score\\say_final_score.vgz",
                        "game\\game_intro.vgz",     "difficulty\\difficulty_arrows.vgz",
                        "Levels\\level_arrows.vgz", "score\\thousand.vgz"};
  const char* spatial[] = {"level1\\steps.vgz",   "level1\\ball.vgz",    "level1\\hook.vgz",  "level1\\fall.vgz",
                           "level1\\up.vgz",      "level1\\pass2.vgz",   "level1\\goal1.vgz", "level1\\goal2.vgz",
                           "TestSpk\\f_left.vgz", "TestSpk\\f_right.vgz"};
  SoundHandle voices[20] = {};
  // The pan rises by 2000 a voice, so the ten flat sounds spread evenly from -9000 to 9000.
  int n = 0, pan = -9000;
  for (const char* name : flat) {
    voices[n] = SoundLoad(name);
    SoundLoop(voices[n++], pan, -300);
    pan += 2000;
  }
  // The ten placed sounds stand in a row one unit apart, x from -5 to 4, all at z = 3.
  float x = -5;
  for (const char* name : spatial) {
    voices[n] = SoundLoad3D(name);
    SoundSetPosition(voices[n], x, 0, 3);
    SoundLoop(voices[n++], 0, 0);
    x += 1;
  }
  // Counts the handles that are not null, so the printed line shows how many voices really took
  // part.
  int loaded = 0;
  for (SoundHandle h : voices) loaded += h != nullptr;
  // The clock starts after loading, so only the looping is timed.
  const auto start = std::chrono::steady_clock::now();
  // Twenty steps of 50 ms make one game second: 600 seconds take 12,000 steps.
  for (int t = 0; t < gameSeconds * 20; ++t) platform::VirtualAdvance(50);
  const double wall = Seconds(std::chrono::steady_clock::now() - start);
  std::printf("driver, %2d voices looping: %6.0f game s per wall s (%d game s in %.2f s)\n", loaded, gameSeconds / wall,
              gameSeconds, wall);
  for (SoundHandle h : voices) SoundRelease(h);
  SoundShutdown();
}

}  // namespace

int main(int argc, char** argv) {
  std::string source = "build/game";
  int seconds = 600;
  // Arguments are read as pairs of flag and value; a last flag without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--dir") source = argv[i + 1];
    if (std::string(argv[i]) == "--seconds") seconds = std::atoi(argv[i + 1]);
  }
  const std::string dir = MakeGameDir(source);
  if (dir.empty()) return 1;
  MenusIdle(dir, seconds);
  TwentyVoices(dir, seconds);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the highest point of the whole process, so it covers
  // both runs above.
  std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  // remove_all deletes the links themselves and does not follow them, so the source's sound
  // folders stay.
  fs::remove_all(dir);
  return 0;
}
