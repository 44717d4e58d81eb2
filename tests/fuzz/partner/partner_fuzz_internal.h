#pragma once
// The fuzz rig's pieces shared by its files: the game directory and its watch, the
// findings, and the run of one input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/partner/fake_peer.h"
#include "tests/fuzz/partner/partner_fuzz_rig.h"
#include "tools/sim/driver.h"

namespace fuzzrig {

inline constexpr uint16_t kPortBase = 2300;
inline constexpr const char* kPartnerAddress = "198.51.100.7";
inline constexpr const char* kStrangerAddresses[] = {"203.0.113.5", "198.51.100.7", "192.0.2.9"};

// The game directory every input plays in (made once): this player is "anna", the
// partner "bert".
const std::string& GameDirPath();
// "from" as each start wants it: empty, or the partner's saved match.
void ResetRecords(bool savedRecord);
// Nothing outside "from" changed since the directory was made: cheap, for every step.
[[nodiscard]] std::string FoldersChanged();
// The whole directory, file by file, and the names in "from": at the end of an input.
[[nodiscard]] std::string FilesChanged();

// Prints what broke and the last trace lines, then aborts: a finding for the fuzzer.
[[noreturn]] void Fail(std::string_view what);
void KeepTrace(const std::string& line);

class Run {
 public:
  Run(const Start& start, Focus focus, FuzzedDataProvider& data);
  void Begin();   // the start state
  void Steps();   // as long as the input and partner play last
  void WayOut();  // the keys the player is told, until partner play is left
  void End();

 private:
  // Script lines as the driver reads them, and ticks.
  void Do(std::string_view line);
  void Ticks(int n);
  [[nodiscard]] bool InPartnerPlay() const;
  void Check(std::string_view after);
  // The partner's connection of port k, as this side reads it; null when there is none.
  [[nodiscard]] fakepeer::Conn* Partner(int port) const;
  // The port the partner sends channel c (Main, Event, Announce, Ball, Control) on.
  [[nodiscard]] int PartnerSendPort(int channel) const;
  // A message for channel c (Main, Event, Announce, Ball, Control), now and then another's.
  [[nodiscard]] std::string Message(int channel);
  [[nodiscard]] std::string KeyName();
  void Step();

  Start start_;
  Focus focus_;
  FuzzedDataProvider& data_;
  std::optional<Sim> sim_;
  fakepeer::Conn* dialed_[8] = {};  // host: the partner's connections to this game
  std::vector<fakepeer::Conn*> strangers_;
};

}  // namespace fuzzrig
