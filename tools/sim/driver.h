#pragma once
// The headless driver: the game logic from start-up on a game directory, on
// virtual time, driven by a script of ticks and keys, printing a trace.
#include <cstdint>
#include <iosfwd>
#include <string>

struct SimOptions {
  std::string dir;       // the game directory
  uint32_t seed = 1;
  std::string wavPath;   // everything the player heard, 44100 Hz 16-bit stereo
  bool lowRateAudio = false;  // no WAV: render at a low rate without HRTF (same trace, much faster)
};

// Runs start-up, the first paint, the script, then OnDestroy. Returns the exit
// status: 0 when the script ran to its end or the game ended, 1 on a bad script line.
int RunSim(const SimOptions& options, std::istream& script, std::ostream& trace, std::ostream& errors);
