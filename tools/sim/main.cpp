// kickvox-sim --dir GAMEDIR [--config-dir DIR] [--data-dir DIR] [--seed N] [--wav OUT.wav] [--low-rate] [--no-render] < script > trace
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/sim/driver.h"

int main(int argc, char** argv) {
  SimOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--dir" && hasValue) options.dir = argv[++i];
    else if (arg == "--config-dir" && hasValue) options.configDir = argv[++i];
    else if (arg == "--data-dir" && hasValue) options.dataDir = argv[++i];
    else if (arg == "--seed" && hasValue) options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (arg == "--wav" && hasValue) options.wavPath = argv[++i];
    else if (arg == "--low-rate") options.lowRateAudio = true;
    else if (arg == "--no-render") options.noRender = true;
    else {
      std::cerr << "usage: kickvox-sim --dir GAMEDIR [--config-dir DIR] [--data-dir DIR] [--seed N] [--wav OUT.wav] [--low-rate] [--no-render] < script\n";
      return 2;
    }
  }
  if (options.dir.empty()) {
    std::cerr << "kickvox-sim: --dir is required\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  return RunSim(options, std::cin, std::cout, std::cerr);
}
