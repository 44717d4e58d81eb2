#include "game/partner/peer_messages.h"

#include <algorithm>
#include <limits>

#include "common/profile/login.h"
#include "common/text/utf8.h"

namespace {

constexpr int32_t kTeamPlayers = 11;  // ids 1..11 in the sender's numbering, 101..111 the receiver's
// A ball message's id: the sender's player n is the receiver's n + kOtherTeamIds, and back.
constexpr int32_t kOtherTeamIds = 100;
constexpr int64_t kDecimalBase = 10;  // numbers are written in decimal
// A name's bytes below kFirstPrintable and kDelete are control characters.
constexpr unsigned char kFirstPrintable = 0x20;
constexpr char kDelete = 0x7F;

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

// Who reads a message: the host (the guest's messages), the guest, or either side.
enum class Reader { Host, Guest, Either };

bool Reads(Reader reader, bool hostSide) { return reader == Reader::Either || (reader == Reader::Host) == hostSide; }

// How a message that starts with its lead ends.
enum class End {
  Lead,         // with the lead
  Number,       // after the number that follows the lead
  DigitOrLead,  // after one digit, or with the lead when none follows
  DigitOrOpen,  // after one digit; without one its end cannot be told
  BallId,       // after the id, "," and the one-digit flag
  Transfer,     // after the 15th "|"
  Handshake,    // text A ends at its "|", text B takes the rest
};

struct Ending {
  PartnerChannel channel;
  Reader reader;
  std::string_view lead;
  End end;
};

// Where each channel's messages end, first match wins; a text that matches none takes the
// rest of what has arrived (its end cannot be told). A text shorter than a lead it begins
// has not all arrived.
constexpr Ending kEndings[] = {
    {PartnerChannel::Main, Reader::Either, "@", End::Number},
    {PartnerChannel::Main, Reader::Either, "&", End::Lead},
    {PartnerChannel::Main, Reader::Host, "!", End::Handshake},
    {PartnerChannel::Announce, Reader::Either, "@", End::Number},
    {PartnerChannel::Announce, Reader::Either, "#", End::Lead},
    {PartnerChannel::Ball, Reader::Either, "*", End::DigitOrLead},
    {PartnerChannel::Ball, Reader::Either, "!", End::BallId},
    {PartnerChannel::Control, Reader::Host, "@", End::Lead},
    {PartnerChannel::Control, Reader::Host, "&", End::Lead},
    {PartnerChannel::Control, Reader::Host, "#1", End::Lead},
    {PartnerChannel::Control, Reader::Host, "#2", End::Transfer},
    {PartnerChannel::Control, Reader::Guest, "1", End::Lead},
    {PartnerChannel::Control, Reader::Guest, "2", End::Lead},
    {PartnerChannel::Control, Reader::Guest, "#", End::DigitOrOpen},
};

Token EndOf(End end, std::string_view t, std::size_t lead) {
  switch (end) {
    case End::Lead: return {lead, Cut::Whole};
    case End::Number: return Numbered(t);
    case End::DigitOrLead:
    case End::DigitOrOpen:
      if (t.size() == lead) return {lead, Cut::Short};
      if (IsDigit(t[lead])) return {lead + 1, Cut::Whole};
      return end == End::DigitOrLead ? Token{lead, Cut::Whole} : Token{t.size(), Cut::Open};
    case End::BallId: {
      const Token id = Numbered(t);
      if (id.cut != Cut::Whole) return {id.length, Cut::Short};  // the flag is still to come
      if (t[id.length] != ',') return id;
      if (id.length + 1 == t.size()) return {id.length + 1, Cut::Short};
      return {id.length + (IsDigit(t[id.length + 1]) ? 2 : 1), Cut::Whole};
    }
    case End::Transfer: {
      std::size_t bars = 0;
      for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '|' && ++bars == kTransferBars) return {i + 1, Cut::Whole};
      return {t.size(), Cut::Short};
    }
    case End::Handshake: return {t.size(), t.find('|') == std::string_view::npos ? Cut::MayGoOn : Cut::Open};
  }
  return {t.size(), Cut::Open};
}

Token FirstToken(std::string_view t, PartnerChannel channel, bool hostSide) {
  for (const Ending& e : kEndings) {
    if (e.channel != channel || !Reads(e.reader, hostSide)) continue;
    if (t.size() < e.lead.size() && e.lead.substr(0, t.size()) == t) return {t.size(), Cut::Short};
    if (t.substr(0, e.lead.size()) == e.lead) return EndOf(e.end, t, e.lead.size());
  }
  return {t.size(), Cut::Open};
}

// What follows the lead: nothing looked at, a number, the lead's last digit (typing
// focus), a ball message's id and flag, or (exact) nothing at all.
enum class Tail { Ignored, Number, LeadDigit, BallId, Exact };

struct Rule {
  PartnerChannel channel;
  Reader reader;
  std::string_view lead;  // the message starts with it
  PeerOp op;
  Tail tail = Tail::Ignored;
  bool chatOnly = false;  // taken only on the chat screen
};

// The rules of every channel, first match wins; a chat line is what the event channel
// matches with no rule (on the chat screen, and not starting with "$").
constexpr Rule kRules[] = {
    {PartnerChannel::Main, Reader::Host, "!", PeerOp::Handshake},
    {PartnerChannel::Main, Reader::Either, "@", PeerOp::Clock, Tail::Number},
    {PartnerChannel::Main, Reader::Either, "&", PeerOp::PartnerQuit},
    {PartnerChannel::Event, Reader::Either, "#", PeerOp::OpenChat},
    {PartnerChannel::Event, Reader::Either, "~", PeerOp::LeaveChat},
    {PartnerChannel::Event, Reader::Either, "$1", PeerOp::TypingFocus, Tail::LeadDigit, true},
    {PartnerChannel::Event, Reader::Either, "$2", PeerOp::TypingFocus, Tail::LeadDigit, true},
    {PartnerChannel::Event, Reader::Either, "*", PeerOp::OutOfPlay, Tail::Number},
    {PartnerChannel::Event, Reader::Either, "^", PeerOp::Goal},
    {PartnerChannel::Event, Reader::Either, "&", PeerOp::Referee, Tail::Number},
    {PartnerChannel::Announce, Reader::Either, "@", PeerOp::Restart, Tail::Number},
    {PartnerChannel::Announce, Reader::Either, "#", PeerOp::TackleWon},
    {PartnerChannel::Ball, Reader::Either, "*1", PeerOp::Pause, Tail::Exact},
    {PartnerChannel::Ball, Reader::Either, "*2", PeerOp::Resume, Tail::Exact},
    {PartnerChannel::Ball, Reader::Either, "!", PeerOp::Ball, Tail::BallId},
    {PartnerChannel::Control, Reader::Host, "!", PeerOp::Invitation},
    {PartnerChannel::Control, Reader::Either, "#1", PeerOp::SavingStarts},
    {PartnerChannel::Control, Reader::Host, "#2", PeerOp::Transfer},
    {PartnerChannel::Control, Reader::Host, "&", PeerOp::FullTime},
    {PartnerChannel::Control, Reader::Host, "@", PeerOp::HalfOver},
    {PartnerChannel::Control, Reader::Host, "2", PeerOp::Withdrawn, Tail::Exact},
    {PartnerChannel::Control, Reader::Guest, "1", PeerOp::Accepted},
    {PartnerChannel::Control, Reader::Guest, "2", PeerOp::Declined},
    {PartnerChannel::Control, Reader::Guest, "#3", PeerOp::TransferApplied},
    {PartnerChannel::Control, Reader::Guest, "#4", PeerOp::TransferFailed},
};

// A ball message's id, in the receiver's numbering, and its open-play flag; false for an
// id that is no player (it would become nobody, or a negative id).
bool BallId(std::string_view rest, PeerMessage& m) {
  const std::size_t comma = rest.find(',');
  const std::string_view id = rest.substr(0, comma);
  const int32_t n = PeerNumber(id);
  const bool own = n >= 1 && n <= kTeamPlayers, theirs = n >= kOtherTeamIds + 1 && n <= kOtherTeamIds + kTeamPlayers;
  if (id.empty() || !(own || theirs)) return false;
  // The sender's numbering: its own players 1..11 are the receiver's 101..111.
  m.number = own ? n + kOtherTeamIds : n - kOtherTeamIds;
  m.flag = comma != std::string_view::npos && comma + 1 < rest.size() && rest[comma + 1] == '1';
  return true;
}

bool Applies(const Rule& r, PartnerChannel channel, bool hostSide, bool chatScreen, std::string_view t) {
  if (r.channel != channel || t.substr(0, r.lead.size()) != r.lead) return false;
  if (!Reads(r.reader, hostSide)) return false;
  return (!r.chatOnly || chatScreen) && (r.tail != Tail::Exact || t.size() == r.lead.size());
}

// One message by its first characters, as the channel's rules say; false: no rule matches.
bool Classify(PartnerChannel channel, bool hostSide, bool chatScreen, std::string_view t, PeerMessage& m) {
  m.text = std::string(t);
  if (t.empty()) return false;
  for (const Rule& r : kRules) {
    if (!Applies(r, channel, hostSide, chatScreen, t)) continue;
    m.op = r.op;
    const std::string_view rest = t.substr(1);
    if (r.tail == Tail::Number) m.number = PeerNumber(rest);
    if (r.tail == Tail::LeadDigit) m.number = r.lead.back() - '0';
    return r.tail != Tail::BallId || BallId(rest, m);
  }
  if (channel != PartnerChannel::Event || !chatScreen || t[0] == '$') return false;
  m.op = PeerOp::ChatLine;
  return true;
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

std::size_t PartnerChannelReadBytes(PartnerChannel channel) {
  return channel == PartnerChannel::Event ? kEventReadBytes : kPeerReadBytes;
}

int32_t PeerNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    v = v * kDecimalBase + (text[i] - '0');
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();  // saturate
  }
  return static_cast<int32_t>(negative ? -v : v);
}

namespace {

// Control characters out, then at most max bytes, never half a UTF-8 character.
std::string CleanName(std::string_view raw, std::size_t max) {
  std::string name;
  for (char c : raw)
    if (static_cast<unsigned char>(c) >= kFirstPrintable && c != kDelete) name += c;
  name.resize(text::Utf8Cut(name, max));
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
