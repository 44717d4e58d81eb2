// The fuzz rig's steps: what the partner and strangers send, keys, ticks, closes and
// failures, each drawn from the input.
#include <climits>
#include <string>

#include "game/shell/game_state.h"
#include "platform/virtual/virtual_time.h"
#include "tests/fuzz/partner/partner_fuzz_internal.h"

namespace fuzzrig {
namespace {

// The messages of each channel (Main, Event, Announce, Ball, Control), "%" standing for a
// number and "#2|" taking a saved match's fields.
constexpr const char* kMain[] = {"!bert|%", "!anna|%", "!bert", "@%", "@", "&"};
constexpr const char* kEvent[] = {"#", "~", "$1", "$2", "$", "*%", "*", "^", "&%", "&", "hello %"};
constexpr const char* kAnnounce[] = {"@%", "@", "#"};
constexpr const char* kBall[] = {"!%,1", "!%,0", "!%", "!%,", "!,1", "*1", "*2", "*"};
constexpr const char* kControl[] = {
    "!bert|Bert|Brown", "!carl|Carl|Cole", "1", "2", "#1", "#2|", "#3", "#4", "&", "@", "#"};

// Every name must be one the script parser takes, since Do aborts on a line that does not parse.
constexpr const char* kKeys[] = {
    "Enter", "Esc",  "Tab", "Space", "Shift", "Ctrl", "PageUp", "PageDown", "Home", "Left", "Up",
    "Right", "Down", "A",   "B",     "D",     "P",    "Y",      "N",        "F1",   "F2",   "F3",
    "F4",    "F5",   "F6",  "F7",    "F8",    "F9",   "0",      "1",        "2",    "3",    "4",
    "5",     "6",    "7",   "8",     "9",     "Num5", "End",    "X",
};

// Cases 0 and 1 reach just past both ends of the player ids: 0 and 12 around 1 to 11, and 99, 100
// and 112 around 101 to 111. The default covers two draws of the eight and gives any 32-bit value.
int32_t Number(FuzzedDataProvider& d) {
  switch (d.ConsumeIntegralInRange(0, 7)) {
    case 0: return d.ConsumeIntegralInRange(0, 12);
    case 1: return d.ConsumeIntegralInRange(99, 112);
    case 2: return 10000 + d.ConsumeIntegralInRange(0, 2200);
    case 3: return 20000 + d.ConsumeIntegralInRange(0, 2200);
    case 4: return d.PickValueInArray({-1, 0, INT_MIN, INT_MAX, 10000, 20000, 30000, 30001});
    case 5: return d.ConsumeIntegralInRange(-3000, 3000);
    default: return d.ConsumeIntegral<int32_t>();
  }
}

// The 14 fields of a saved match, mostly in their ranges.
std::string TransferFields(FuzzedDataProvider& d) {
  // Lowest and highest value per field, paired by index: the second field, the holder, runs from 1
  // to 111, and the last is 6 in both.
  static constexpr int32_t kLow[] = {0, 1, 0, 0, 1, -1, 0, 1, 0, 0, 0, 0, -3000, 6};
  static constexpr int32_t kHigh[] = {8, 111, 9, 9, 99, 99, 59, 2, 8, 20, 2000, 11, 0, 6};
  std::string text;
  for (int i = 0; i < 14; ++i) {
    // One draw in six leaves the table for Number; with evenly spread input, about one text in
    // thirteen takes all 14 fields from the table.
    const int32_t v = d.ConsumeIntegralInRange(0, 5) == 0 ? Number(d) : d.ConsumeIntegralInRange(kLow[i], kHigh[i]);
    text += std::to_string(v) + "|";
  }
  return text;
}

}  // namespace

// Raw bytes come in 2 of 16 draws and templates in 12, one of them after drawing the channel anew.
std::string Run::Message(int channel) {
  switch (data_.ConsumeIntegralInRange(0, 15)) {
    case 0:
    case 1: return data_.ConsumeRandomLengthString(64);
    // The recursion ends with the input: an exhausted provider draws 0, which returns an empty
    // text.
    case 2: return Message(channel) + Message(channel);  // two messages in one read
    case 3: return std::string(data_.ConsumeIntegralInRange<std::size_t>(1000, 6000), 'x');
    case 4: channel = data_.ConsumeIntegralInRange(0, 4); [[fallthrough]];  // another channel's
    default: {
      std::string text;
      switch (channel) {
        case 0: text = data_.PickValueInArray(kMain); break;
        case 1: text = data_.PickValueInArray(kEvent); break;
        case 2: text = data_.PickValueInArray(kAnnounce); break;
        case 3: text = data_.PickValueInArray(kBall); break;
        default: text = data_.PickValueInArray(kControl); break;
      }
      if (text == "#2|") text += TransferFields(data_);
      // A template becomes a message here, such as "!%,1" with 105 as "!105,1". One replacement is
      // enough, as no template holds more than one "%".
      if (const std::size_t at = text.find('%'); at != std::string::npos)
        text.replace(at, 1, std::to_string(Number(data_)));
      return text;
    }
  }
}

std::string Run::KeyName() {
  std::string name = data_.PickValueInArray(kKeys);
  if ((name == "Shift" || name == "Ctrl") && data_.ConsumeBool()) name += " right";
  return name;
}

// One draw of 16 picks the kind: the partner's message has 5 chances, keys 3, ticks 2, and the
// other six kinds 1 each.
void Run::Step() {
  // The channel the focus leans on: the chat's event channel, the selection's control port.
  const int leaning = focus_ == Focus::Chat ? 1 : focus_ == Focus::Select ? 4 : -1;
  switch (data_.ConsumeIntegralInRange(0, 15)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
      int channel = data_.ConsumeIntegralInRange(0, 4);
      // With a leaning, half the draws are overridden, so that channel comes up in about 6 of 10;
      // the Match focus has none and spreads evenly over the five.
      if (leaning >= 0 && data_.ConsumeBool()) channel = leaning;
      // Now and then on a port the partner does not send that channel on.
      const int port =
          data_.ConsumeIntegralInRange(0, 7) == 0 ? data_.ConsumeIntegralInRange(0, 7) : PartnerSendPort(channel);
      const std::string text = Message(channel);
      fakepeer::Say(Partner(port), text);
      // One time in four the bytes stay unserved, so that messages can pile up before the game
      // reads them.
      if (data_.ConsumeIntegralInRange(0, 3) != 0) Do("net 0");
      Check("the partner's \"" + text.substr(0, 40) + "\" on port " + std::to_string(port));
      break;
    }
    case 5:
    case 6: Ticks(data_.ConsumeIntegralInRange(1, 12)); break;
    case 7:
    case 8:
    case 9: {
      const std::string key = KeyName();
      switch (data_.ConsumeIntegralInRange(0, 5)) {
        case 0: Do("down " + key + (data_.ConsumeBool() ? " repeat" : "")); break;
        // The release names the key without its side: "Shift right" becomes "up Shift".
        case 1: Do("up " + key.substr(0, key.find(' '))); break;
        default: Do("key " + key); break;
      }
      Check("key " + key);
      break;
    }
    case 10: {
      const int port = data_.ConsumeIntegralInRange(0, 7);
      // One of these is the partner's own address, so a further connection from there is tried
      // too.
      const std::string from = data_.PickValueInArray(kStrangerAddresses);
      fakepeer::Conn* c = fakepeer::Dial(from, static_cast<uint16_t>(kPortBase + port));
      if (c) strangers_.push_back(c);
      if (c && data_.ConsumeBool()) fakepeer::Say(c, Message(port == 7 ? 4 : data_.ConsumeIntegralInRange(0, 4)));
      Do("net 0");
      Check("a connection from " + from + " to port " + std::to_string(port));
      break;
    }
    case 11: {
      // The pick below needs at least one entry, since size() - 1 would wrap around on an empty
      // list.
      if (strangers_.empty()) break;
      fakepeer::Conn* c = strangers_[data_.ConsumeIntegralInRange<std::size_t>(0, strangers_.size() - 1)];
      // A closed connection stays in the list, so a later step may draw it again.
      if (data_.ConsumeIntegralInRange(0, 3) == 0) fakepeer::Hangup(c);
      else fakepeer::Say(c, Message(data_.ConsumeIntegralInRange(0, 4)));
      Do("net 0");
      Check("a stranger's message or close");
      break;
    }
    case 12: {
      const int port = data_.ConsumeIntegralInRange(0, 7);
      switch (data_.ConsumeIntegralInRange(0, 3)) {
        case 0: fakepeer::FailSends(Partner(port)); break;
        // Concerns the game's next connect whatever its port; the drawn port plays no part.
        case 1: fakepeer::RefuseNextConnect(); break;
        default: fakepeer::Hangup(Partner(port)); break;
      }
      if (data_.ConsumeBool()) Do("net 0");
      Check("the partner's close of port " + std::to_string(port));
      break;
    }
    case 13:
      // During the next connect or send: a key, or what the partner does next.
      if (data_.ConsumeBool()) Do("hold " + KeyName());
      else fakepeer::DuringNextWait(true);
      break;
    case 14:
      if (data_.ConsumeIntegralInRange(0, 4) == 0) {
        Do(data_.ConsumeBool() ? "relay on" : "relay off");
      } else {
        (void)platform::VirtualChatType(data_.ConsumeRandomLengthString(40));
        Check("typing");
      }
      break;
    default:
      // Delivers what earlier steps left unserved.
      Do("net 0");
      Check("serving the sockets");
      break;
  }
}

}  // namespace fuzzrig
