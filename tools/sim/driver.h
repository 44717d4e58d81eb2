#pragma once
// The headless driver: the game logic from start-up on a game directory, on
// virtual time, driven by a script of ticks and keys, printing a trace.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "tools/sim/script.h"

struct SimOptions {
  std::string dir;        // the game directory
  std::string configDir;  // the player's profile and settings; "": the game directory
  std::string dataDir;    // the player's saved game and partner records; "": the game directory
  uint32_t seed = 1;
  std::string wavPath;        // everything the player heard, 44100 Hz 16-bit stereo
  bool lowRateAudio = false;  // no WAV: render at a low rate without HRTF (much faster; an end may move by a tick)
  bool noRender = false;      // no WAV: mix nothing, play states follow the sounds' lengths (same trace)
};

// One run of the game: construction runs start-up and the first paint, with the trace
// going to sink and the rendered audio to tap; destruction runs OnDestroy. The driver
// and the tests drive the game through it, as the window would.
class Sim {
 public:
  Sim(const SimOptions& options, platform::TraceSink sink, platform::AudioTap tap = {});
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  [[nodiscard]] bool Ended() const;  // the game closed its window
  // One 50 ms tick: the timer fires (when it runs), then the clock moves on.
  void Tick();
  void KeyDown(const KeyInfo& k, bool repeat);
  void KeyUp(const KeyInfo& k);
  void Run(const ScriptCommand& c);

 private:
  void RunCommand(const ScriptCommand& c);
  void DeliverHeldKeys();
};

// Runs start-up, the first paint, the script, then OnDestroy. Returns the exit
// status: 0 when the script ran to its end or the game ended, 1 on a bad script line.
int RunSim(const SimOptions& options, std::istream& script, std::ostream& trace, std::ostream& errors);
