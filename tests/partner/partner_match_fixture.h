#pragma once
// The networked match between two headless drivers: what its tests read from the traces
// (counts, channels, ball positions, the pass cue's ways) and the fixture that plays it.
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/partner/partner_rig.h"

namespace partnerrig {

inline int Count(const Player& p, std::string_view ev, std::string_view text, std::size_t from = 0) {
  int n = 0;
  for (std::size_t i = from; i < p.lines.size(); ++i)
    if (p.lines[i].ev == ev && (text.empty() || p.lines[i].Str("text") == text || p.lines[i].Str("name") == text)) ++n;
  return n;
}

// The first line of ev at or after from whose channel is channel, or null.
inline const testkit::TraceLine* OnChannel(const Player& p, std::string_view ev, std::string_view channel,
                                           std::size_t from = 0) {
  for (std::size_t i = from; i < p.lines.size(); ++i)
    if (p.lines[i].ev == ev && p.lines[i].Str("channel") == channel) return &p.lines[i];
  return nullptr;
}

// The ball position of own player id, from the state line's player records.
inline int64_t BallPos(const Player& p, int id) {
  for (auto it = p.lines.rbegin(); it != p.lines.rend(); ++it) {
    if (it->ev != "state") continue;
    const std::string players = it->Str("ownPlayers");
    const std::string key = "\"id\":" + std::to_string(id) + ",\"ballPos\":";
    const std::size_t at = players.find(key);
    if (at == std::string::npos) return -999999;
    return std::strtoll(players.c_str() + at + key.size(), nullptr, 10);
  }
  return -999999;
}

// Player 1's pass to a team-mate in the direction his pass cue names (directionCode).
struct Way {
  int64_t code;
  const char* keys;
  int64_t to;
};

inline const Way* WayFromOne(int64_t code) {
  static constexpr Way kWays[] = {
      {2, "key Right\nkey Space", 4}, {8, "key Left\nkey Space", 3}, {1, "down Up\nkey Space\nup Up", 6}};
  for (const Way& w : kWays)
    if (w.code == code) return &w;
  return nullptr;
}

// The other side's number for a player: own players 1..11 are the partner's 101..111.
inline int64_t Mirror(int64_t id) { return id < 99 ? id + 100 : id - 100; }

class PartnerMatch : public PartnerMatchPlay {
 protected:
  // Both sides agree that own is this side's holder (own < 100) or the partner's.
  bool Holds(Player& us, Player& them, int64_t id) {
    return Last(us, "ballHolder") == id && Last(them, "ballHolder") == Mirror(id);
  }
  // Presses keys on p round after round until p has sent one of texts (keys wait while
  // a referee or restart sequence plays); the text sent, or empty when none ever was.
  std::string PressUntilSent(Player& p, const std::string& keys, std::initializer_list<const char*> texts,
                             int rounds = 200) {
    const std::size_t from = p.Mark();
    for (int i = 0; i < rounds; ++i) {
      Keys(p, keys);
      for (const char* text : texts)
        if (p.Has("send", text, from)) return text;
    }
    return {};
  }
  // Ticks both games until p's holder id has the ball within the centre window of the
  // hardest pace (-325 .. 325), then gives p the keys; false when the ball never got there.
  bool AtCentre(Player& p, int id, const std::string& script) {
    for (int i = 0; i < 200; ++i) {
      const int64_t pos = BallPos(p, id);
      if (pos > -325 && pos < 325 && Last(p, "ballHolder") == id) {
        Keys(p, script);
        return true;
      }
      Both();
    }
    return false;
  }
};

}  // namespace partnerrig
