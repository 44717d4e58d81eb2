#include "game/partner/peer_messages.h"

#include <limits>

namespace {

constexpr int32_t kTeamPlayers = 11;  // ids 1..11 in the sender's numbering, 101..111 the receiver's

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the first message of a read whose messages can be told apart: "@", "!"
// or "*" followed by a number (a ball message: number "," number), "&", "#", or "#"
// with one digit. 0 when the text does not start with such a message.
std::size_t TokenLength(std::string_view t, PartnerChannel channel, bool hostSide) {
  if (t.empty()) return 0;
  std::size_t n = 1;
  const auto digits = [&] {
    if (n < t.size() && (t[n] == '-' || t[n] == '+')) ++n;
    while (n < t.size() && IsDigit(t[n])) ++n;
  };
  switch (channel) {
    case PartnerChannel::Main:
      if (t[0] == '@') digits();
      else if (t[0] != '&') return 0;
      return n;
    case PartnerChannel::Announce:
      if (t[0] == '@') digits();
      else if (t[0] != '#') return 0;
      return n;
    case PartnerChannel::Ball:
      if (t[0] == '!') {
        digits();
        if (n < t.size() && t[n] == ',') {
          ++n;
          while (n < t.size() && IsDigit(t[n])) ++n;
        }
      } else if (t[0] == '*') {
        if (n < t.size() && IsDigit(t[n])) ++n;
      } else {
        return 0;
      }
      return n;
    case PartnerChannel::Control:
      // The guest's half over and full time come in quick succession at the end.
      if (hostSide) {
        if (t[0] == '@' || t[0] == '&') return 1;
        if (t.substr(0, 2) == "#1") return 2;
        // The guest's first kick and his F3 may come in one read; the transfer runs to its end.
        if (t.substr(0, 2) == "#2") return t.size();
        return 0;
      }
      if (t[0] == '1' || t[0] == '2') return 1;
      if (t[0] == '#' && t.size() >= 2 && IsDigit(t[1])) return 2;
      return 0;
    case PartnerChannel::Event:
      return 0;
  }
  return 0;
}

// One message by its first characters, as the channel's rules say; false: no rule matches.
bool Classify(PartnerChannel channel, bool hostSide, bool chatScreen, std::string_view t, PeerMessage& m) {
  m.text = std::string(t);
  if (t.empty()) return false;
  const std::string_view rest = t.substr(1);
  switch (channel) {
    case PartnerChannel::Main:
      if (hostSide && t[0] == '!') m.op = PeerOp::Handshake;
      else if (t[0] == '@') m.op = PeerOp::Clock, m.number = PeerNumber(rest);
      else if (t[0] == '&') m.op = PeerOp::PartnerQuit;
      else return false;
      return true;
    case PartnerChannel::Event:
      if (t[0] == '#') m.op = PeerOp::OpenChat;
      else if (t[0] == '~') m.op = PeerOp::LeaveChat;
      else if (chatScreen && t[0] == '$' && t.size() >= 2 && (t[1] == '1' || t[1] == '2'))
        m.op = PeerOp::TypingFocus, m.number = t[1] - '0';
      else if (t[0] == '*') m.op = PeerOp::OutOfPlay, m.number = PeerNumber(rest);
      else if (t[0] == '^') m.op = PeerOp::Goal;
      else if (t[0] == '&') m.op = PeerOp::Referee, m.number = PeerNumber(rest);
      else if (chatScreen && t[0] != '$') m.op = PeerOp::ChatLine;
      else return false;
      return true;
    case PartnerChannel::Announce:
      if (t[0] == '@') m.op = PeerOp::Restart, m.number = PeerNumber(rest);
      else if (t[0] == '#') m.op = PeerOp::TackleWon;
      else return false;
      return true;
    case PartnerChannel::Ball: {
      if (t == "*1") return m.op = PeerOp::Pause, true;
      if (t == "*2") return m.op = PeerOp::Resume, true;
      if (t[0] != '!') return false;
      const std::size_t comma = rest.find(',');
      const std::string_view id = rest.substr(0, comma);
      const int32_t n = PeerNumber(id);
      // Only a player's id: any other number would become no player or a negative one.
      const bool own = n >= 1 && n <= kTeamPlayers, theirs = n >= 101 && n <= 100 + kTeamPlayers;
      if (id.empty() || !(own || theirs)) return false;
      m.op = PeerOp::Ball;
      // The sender's numbering: its own players 1..11 are the receiver's 101..111.
      m.number = n < 99 ? n + 100 : n - 100;
      m.flag = comma != std::string_view::npos && comma + 1 < rest.size() && rest[comma + 1] == '1';
      return true;
    }
    case PartnerChannel::Control:
      if (hostSide) {
        if (t[0] == '!') m.op = PeerOp::Invitation;
        else if (t.substr(0, 2) == "#1") m.op = PeerOp::SavingStarts;
        else if (t.substr(0, 2) == "#2") m.op = PeerOp::Transfer;
        else if (t[0] == '&') m.op = PeerOp::FullTime;
        else if (t[0] == '@') m.op = PeerOp::HalfOver;
        else return false;
        return true;
      }
      if (t[0] == '1') m.op = PeerOp::Accepted;
      else if (t[0] == '2') m.op = PeerOp::Declined;
      else if (t.substr(0, 2) == "#1") m.op = PeerOp::SavingStarts;
      else if (t.substr(0, 2) == "#3") m.op = PeerOp::TransferApplied;
      else if (t.substr(0, 2) == "#4") m.op = PeerOp::TransferFailed;
      else return false;
      return true;
  }
  return false;
}

}  // namespace

std::string_view PartnerChannelName(PartnerChannel channel) {
  switch (channel) {
    case PartnerChannel::Main: return "main";
    case PartnerChannel::Event: return "event";
    case PartnerChannel::Announce: return "announce";
    case PartnerChannel::Ball: return "ball";
    case PartnerChannel::Control: return "control";
  }
  return "";
}

std::size_t PartnerChannelReadBytes(PartnerChannel channel) { return channel == PartnerChannel::Event ? 5000 : 4096; }

int32_t PeerNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();  // saturate
  }
  return static_cast<int32_t>(negative ? -v : v);
}

bool ValidPartnerLogin(std::string_view login) {
  if (login.empty() || login.size() > 6) return false;
  for (char c : login)
    if (!((c >= 'a' && c <= 'z') || IsDigit(c))) return false;
  return true;
}

std::vector<PeerMessage> ParsePeerRead(PartnerChannel channel, bool hostSide, bool chatScreen, std::string_view read) {
  std::vector<PeerMessage> out;
  std::string_view t = read.substr(0, read.find('\0'));
  while (!t.empty()) {
    std::size_t length = TokenLength(t, channel, hostSide);
    // A message that cannot be told apart from what follows takes the whole read.
    if (length == 0 || TokenLength(t.substr(length), channel, hostSide) == 0) length = t.size();
    PeerMessage m{};
    if (Classify(channel, hostSide, chatScreen, t.substr(0, length), m)) out.push_back(std::move(m));
    t.remove_prefix(length);
  }
  return out;
}
