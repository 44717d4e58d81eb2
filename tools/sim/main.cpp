// kickvox-sim --dir GAMEDIR [--config-dir DIR] [--data-dir DIR] [--seed N] [--wav OUT.wav] [--low-rate] [--no-render] <
// script > trace
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/sim/driver.h"

namespace {

// The defaults shown here, 1 for tick and 60000 for until-quiet, are set in the rule table of
// script.cpp, so change both together.
constexpr const char* kUsage =
    "usage: kickvox-sim --dir GAMEDIR [--config-dir DIR] [--data-dir DIR] [--seed N] [--wav OUT.wav]\n"
    "                   [--low-rate] [--no-render] < script > trace\n"
    "script, one command a line ('#' starts a comment):\n"
    "  tick [N]                  N ticks of 50 ms (1)\n"
    "  wait MS                   ticks for MS milliseconds of game time\n"
    "  until-quiet [MS]          ticks until no sound plays (at most MS, 60000)\n"
    "  key NAME [right]          a key pressed and let go (right: the right Shift or Ctrl)\n"
    "  down NAME [right] [repeat], up NAME   a key pressed, or let go\n"
    "  hold NAME [right]         the key pressed during the next network wait\n"
    "  type TEXT                 the rest of the line typed into the focused chat box\n"
    "  net MS                    partner play's sockets served for MS real milliseconds\n"
    "  relay on|off              a stand-in speech relay known or not\n"
    "  dump                      a state line of the whole game record\n"
    "keys: Enter Esc Tab Space Shift Ctrl PageUp PageDown Home End Insert Delete Left Up Right Down,\n"
    "  A..Z, 0..9, Num0..Num9, F1..F12, or a key code\n";

}  // namespace

// Exits with 0 after --help, with 2 on a bad or missing option, and otherwise with the status
// RunSim returns. Options are taken from left to right, so an unknown word before --help still
// ends with 2.
int main(int argc, char** argv) {
  SimOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but stands last matches no branch and ends in the usage error.
    // The word after such an option is taken as its value whatever it looks like: "--dir --wav"
    // makes the directory "--wav".
    const bool hasValue = i + 1 < argc;
    if (arg == "--dir" && hasValue) options.dir = argv[++i];
    else if (arg == "--config-dir" && hasValue) options.configDir = argv[++i];
    else if (arg == "--data-dir" && hasValue) options.dataDir = argv[++i];
    else if (arg == "--seed" && hasValue) options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (arg == "--wav" && hasValue) options.wavPath = argv[++i];
    else if (arg == "--low-rate") options.lowRateAudio = true;
    else if (arg == "--no-render") options.noRender = true;
    else if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (options.dir.empty()) {
    std::cerr << "kickvox-sim: --dir is required\n";
    return 2;
  }
  // Has to come before the first read or write on the standard streams; the branches above that
  // print something return first.
  std::ios::sync_with_stdio(false);
  return RunSim(options, std::cin, std::cout, std::cerr);
}
