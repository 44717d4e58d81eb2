#pragma once
// One game in partner play under the fuzzer: started from a fixed state (the selection
// screen, an invitation either way, the networked match, the chat) against a partner and
// strangers that the fuzz input plays, with every step checked against what must always
// hold. A finding prints what broke and the last trace lines, then aborts.
#include <cstddef>
#include <cstdint>

#include <fuzzer/FuzzedDataProvider.h>

namespace fuzzrig {

enum class Role : uint8_t { Host, Guest };
enum class Stage : uint8_t {
  Browsing,    // the selection screen, the list read, no invitation either way
  Invitation,  // host: the partner's invitation asked; guest: its own sent, no answer yet
  Match,       // the networked match, the kick-off phrase over
  Chat,        // the chat opened from the match (by this side or by the partner)
};

struct Start {
  Role role = Role::Host;
  Stage stage = Stage::Match;
  uint32_t seed = 1;
  bool savedRecord = false;   // a saved match with the partner waits in "from"
  bool partnerOpens = false;  // Chat: the partner's "#" opened it, not this side's F4
};

// What the steps of a target lean towards (every kind of step stays possible).
enum class Focus : uint8_t { Match, Select, Chat };

// A start state from the input's first bytes, among those the target names.
[[nodiscard]] Start PickStart(FuzzedDataProvider& data, Focus focus);
// Runs one input: the start, the steps while partner play lasts, then the way out that
// the player is told, and the checks of the end.
void RunInput(const Start& start, Focus focus, FuzzedDataProvider& data);

}  // namespace fuzzrig
