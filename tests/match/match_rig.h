#pragma once
// A match against the computer on virtual time, driven through the shell's own
// timer and key routing, with the trace kept for the test to read.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/game_dir.h"
#include "tools/sim/driver.h"

namespace matchtest {

// Short sounds for every file the match, its help pages and the game over need.
void WriteMatchFiles(const testkit::GameDir& dir, int soundMs = 100);

struct RigOptions {
  int difficulty = 1;
  int matchMinutes = 45;
  uint32_t seed = 1;
  bool startMatch = true;
  bool listen = false;  // true: full-rate rendering kept in audio; otherwise nothing is rendered
  std::string keysIni;  // the player's keys.ini, when not empty
};

class MatchRig {
 public:
  explicit MatchRig(const RigOptions& options = {});
  ~MatchRig();
  MatchRig(const MatchRig&) = delete;
  MatchRig& operator=(const MatchRig&) = delete;

  // Starts the match through the difficulty menu's own routine; true when it runs.
  bool Start(int difficulty);
  void Tick(int n = 1);
  // Ticks until pred holds; false after maxTicks.
  bool TickUntil(const std::function<bool()>& pred, int maxTicks = 2000);
  // Runs the kick-off sequence to the end (player 1 has the ball and is selected).
  void KickOff();
  void Down(std::string_view key, bool right = false);
  void Up(std::string_view key, bool right = false);
  void Key(std::string_view key, bool right = false);
  // The key pressed for a default key (the moved key when keys are moved).
  [[nodiscard]] static std::optional<KeyInfo> Pressed(std::string_view key, bool right);

  // Trace since a mark.
  [[nodiscard]] std::size_t Mark() const { return lines.size(); }
  [[nodiscard]] int Count(std::size_t from, std::string_view ev, std::string_view name) const;
  [[nodiscard]] bool Heard(std::size_t from, std::string_view name) const;  // play, loop or playwait
  [[nodiscard]] int IndexOf(std::size_t from, std::string_view ev, std::string_view name) const;
  [[nodiscard]] std::string Trace(std::size_t from = 0) const;  // raw lines, for failure messages

  testkit::GameDir dir;
  std::unique_ptr<Sim> sim;  // the driver's run, on the match files of dir
  std::vector<testkit::TraceLine> lines;
  std::vector<std::string> raw;
  std::vector<int16_t> audio;  // rendered stereo when the rig listens
};

// Every rig made from now on plays with moved keys: each pair is a default key and the
// key pressed for it, both as keys.ini names them ("RightCtrl", "K"). The rig writes
// them as the [match] section of its keys.ini, and its Key, Down and Up press the moved
// key for the default key they name. Empty: the default keys.
void PlayWithMovedKeys(std::vector<std::pair<std::string, std::string>> moves);

// "level1\name.vgz"
[[nodiscard]] std::string L1(std::string_view base);
// No referee, out or restart sequence and no celebration runs: play is open.
[[nodiscard]] bool Idle();

}  // namespace matchtest
