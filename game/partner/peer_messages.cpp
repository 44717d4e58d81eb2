#include "game/partner/peer_messages.h"

#include <algorithm>
#include <limits>

#include "common/profile/login.h"

namespace {

constexpr int32_t kTeamPlayers = 11;  // ids 1..11 in the sender's numbering, 101..111 the receiver's

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the first message of a stream ends. Whole: it ends there. MayGoOn: it may go on
// (a number at the end of what has arrived). Short: it has certainly not all arrived.
// Open: its end cannot be told (a chat line, a handshake's text B): it takes the rest.
enum class Cut { Whole, MayGoOn, Short, Open };
struct Token {
  std::size_t length;
  Cut cut;
};

// A lead character and a number ("@12"): MayGoOn when the number runs to the end.
Token Numbered(std::string_view t) {
  std::size_t n = 1;
  if (n < t.size() && (t[n] == '-' || t[n] == '+')) ++n;
  while (n < t.size() && IsDigit(t[n])) ++n;
  if (n == t.size()) return {n, n == 1 ? Cut::Short : Cut::MayGoOn};
  return {n, Cut::Whole};
}

// "#2|" and the 14 fields of a saved match, each followed by "|".
constexpr std::size_t kTransferBars = 15;

Token FirstToken(std::string_view t, PartnerChannel channel, bool hostSide) {
  switch (channel) {
    case PartnerChannel::Main:
      if (t[0] == '@') return Numbered(t);
      if (t[0] == '&') return {1, Cut::Whole};
      // The handshake's text A ends at its "|"; text B is not used and takes the rest.
      if (t[0] == '!' && hostSide) return {t.size(), t.find('|') == std::string_view::npos ? Cut::MayGoOn : Cut::Open};
      return {t.size(), Cut::Open};
    case PartnerChannel::Announce:
      if (t[0] == '@') return Numbered(t);
      if (t[0] == '#') return {1, Cut::Whole};
      return {t.size(), Cut::Open};
    case PartnerChannel::Ball: {
      if (t[0] == '*') return t.size() == 1 ? Token{1, Cut::Short} : Token{IsDigit(t[1]) ? 2u : 1u, Cut::Whole};
      if (t[0] != '!') return {t.size(), Cut::Open};
      Token id = Numbered(t);
      if (id.cut != Cut::Whole) return {id.length, Cut::Short};  // the flag is still to come
      if (t[id.length] != ',') return id;
      // "," and the one-digit flag.
      if (id.length + 1 == t.size()) return {id.length + 1, Cut::Short};
      return {id.length + (IsDigit(t[id.length + 1]) ? 2 : 1), Cut::Whole};
    }
    case PartnerChannel::Control:
      if (hostSide) {
        // The guest's half over and full time come in quick succession at the end.
        if (t[0] == '@' || t[0] == '&') return {1, Cut::Whole};
        if (t[0] != '#') return {t.size(), Cut::Open};
        if (t.size() == 1) return {1, Cut::Short};
        if (t[1] == '1') return {2, Cut::Whole};
        if (t[1] != '2') return {t.size(), Cut::Open};
        std::size_t bars = 0;
        for (std::size_t i = 0; i < t.size(); ++i)
          if (t[i] == '|' && ++bars == kTransferBars) return {i + 1, Cut::Whole};
        return {t.size(), Cut::Short};
      }
      if (t[0] == '1' || t[0] == '2') return {1, Cut::Whole};
      if (t[0] != '#') return {t.size(), Cut::Open};
      if (t.size() == 1) return {1, Cut::Short};
      return IsDigit(t[1]) ? Token{2, Cut::Whole} : Token{t.size(), Cut::Open};
    case PartnerChannel::Event:
      return {t.size(), Cut::Open};
  }
  return {t.size(), Cut::Open};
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

namespace {

// Control characters out, then at most max bytes, never half a UTF-8 character.
std::string CleanName(std::string_view raw, std::size_t max) {
  std::string name;
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name += c;
  if (name.size() <= max) return name;
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  name.resize(cut);
  return name;
}

}  // namespace

InvitationRead ReadInvitation(std::string_view bytes, bool ended, Invitation& out) {
  if (bytes.empty()) return ended ? InvitationRead::Invalid : InvitationRead::Incomplete;
  if (bytes[0] != '!' || bytes.size() > kInvitationBytesMax || bytes.find('\0') != std::string_view::npos)
    return InvitationRead::Invalid;
  const std::size_t a = bytes.find('|');
  const std::size_t b = a == std::string_view::npos ? a : bytes.find('|', a + 1);
  const std::string_view login = bytes.substr(1, a == std::string_view::npos ? bytes.size() : a - 1);
  // A login longer than any partner's can be refused before the rest comes.
  if (login.size() > profile::kMaxLoginChars || (a != std::string_view::npos && !ValidPartnerLogin(login)))
    return InvitationRead::Invalid;
  if (b == std::string_view::npos || !ended) return ended ? InvitationRead::Invalid : InvitationRead::Incomplete;
  out.login = std::string(login);
  out.firstName = CleanName(bytes.substr(a + 1, b - a - 1), kInvitationNameMax);
  out.lastName = CleanName(bytes.substr(b + 1), kInvitationNameMax);
  return InvitationRead::Valid;
}

bool ValidPartnerLogin(std::string_view login) { return profile::ValidLogin(login); }

std::vector<PeerMessage> TakePeerMessages(PartnerChannel channel, bool hostSide, bool chatScreen, std::string& pending,
                                          PeerFlush flush) {
  // A NUL ends what its read holds: the rest of that read is dropped, and what came
  // before it is all there will be.
  if (const std::size_t nul = pending.find('\0'); nul != std::string::npos) {
    pending.resize(nul);
    flush = PeerFlush::All;
  }
  std::vector<PeerMessage> out;
  std::size_t at = 0;
  while (at < pending.size()) {
    const std::string_view t = std::string_view(pending).substr(at);
    Token token = FirstToken(t, channel, hostSide);
    if ((token.cut == Cut::Short && flush != PeerFlush::All) || (token.cut == Cut::MayGoOn && flush == PeerFlush::None))
      break;
    // What follows a message and cannot be told apart from it belongs to it.
    if (token.length < t.size() && FirstToken(t.substr(token.length), channel, hostSide).cut == Cut::Open)
      token.length = t.size();
    PeerMessage m{};
    if (Classify(channel, hostSide, chatScreen, t.substr(0, token.length), m)) out.push_back(std::move(m));
    at += token.length;
  }
  pending.erase(0, at);
  return out;
}

std::vector<PeerMessage> ParsePeerRead(PartnerChannel channel, bool hostSide, bool chatScreen, std::string_view read) {
  std::string pending(read);
  return TakePeerMessages(channel, hostSide, chatScreen, pending, PeerFlush::All);
}
