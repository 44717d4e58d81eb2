#pragma once
// The peer messages as they arrive: one read of a socket becomes the messages it holds,
// each with the operation that owns it. Pure: no socket, no game state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The five logical channels of the link.
enum class PartnerChannel : int { Main, Event, Announce, Ball, Control };
[[nodiscard]] std::string_view PartnerChannelName(PartnerChannel channel);

enum class PeerOp {
  Handshake,        // host, main "!A|B"
  Clock,            // main "@": number (minutes left)
  PartnerQuit,      // main "&"
  OpenChat,         // event "#"
  LeaveChat,        // event "~"
  TypingFocus,      // event "$1"/"$2" on the chat screen: number
  OutOfPlay,        // event "*": number (cell + 10000 or 20000)
  Goal,             // event "^": the sender conceded
  Referee,          // event "&": number (kind)
  ChatLine,         // event, any other text on the chat screen: text
  Restart,          // announce "@": number (kind)
  TackleWon,        // announce "#"
  Ball,             // ball "!id,flag": number (id in the receiver's numbering, 1..11 or 101..111), flag
  Pause,            // ball "*1"
  Resume,           // ball "*2"
  Invitation,       // control on the host "!login|first|last"
  Withdrawn,        // control on the host "2": the guest takes his invitation back
  SavingStarts,     // control "#1"
  Transfer,         // control on the host "#2...": the whole text
  FullTime,         // control on the host "&"
  HalfOver,         // control on the host "@"
  Accepted,         // control on the guest "1"
  Declined,         // control on the guest "2"
  TransferApplied,  // control on the guest "#3"
  TransferFailed,   // control on the guest "#4"
};

struct PeerMessage {
  PeerOp op;
  std::string text;  // the message as received
  int32_t number = 0;
  bool flag = false;
};

// The most one read takes: on the event channel, and on any other channel or port.
inline constexpr std::size_t kEventReadBytes = 5000;
inline constexpr std::size_t kPeerReadBytes = 4096;
// Buffer of one read on each channel.
[[nodiscard]] std::size_t PartnerChannelReadBytes(PartnerChannel channel);

// The messages of one read on the channel, in order. hostSide: this game is the host
// (it reads the guest's messages). chatScreen: the chat screen is current. The text is
// cut at the first NUL byte; a text that matches no rule gives no message. Where the
// channel's messages can be told apart (main, announce, ball, the guest's control channel,
// and the host's half over, full time and "#1", and a transfer after them, which takes
// the rest of the read), each message of a merged read is acted on; elsewhere only the first.
[[nodiscard]] std::vector<PeerMessage> ParsePeerRead(PartnerChannel channel, bool hostSide, bool chatScreen,
                                                     std::string_view read);

// How much of what waits at the end of a stream is taken now. None: only messages known
// to be whole. Numbers: also a number at the end (a tick has passed, nothing more came).
// All: everything, as one read that ends there.
enum class PeerFlush { None, Numbers, All };

// The messages that have arrived whole on the channel's stream, taken from the front of
// pending; a message not yet whole stays there for the next read. Messages are told apart
// as ParsePeerRead does; a text whose end cannot be told (a chat line) is taken at once.
[[nodiscard]] std::vector<PeerMessage> TakePeerMessages(PartnerChannel channel, bool hostSide, bool chatScreen,
                                                        std::string& pending, PeerFlush flush);

// An invitation as it arrives on a control connection not yet accepted: "!" login "|"
// first name "|" last name, the last name running to the end. The names are cut to what
// the service keeps and lose their control characters; the login must be a partner's.
inline constexpr std::size_t kInvitationNameMax = 99;
inline constexpr std::size_t kInvitationBytesMax = 1024;
struct Invitation {
  std::string login;
  std::string firstName;
  std::string lastName;
};
enum class InvitationRead { Incomplete, Invalid, Valid };
// ended: nothing more will come (the last name ends where the bytes end).
[[nodiscard]] InvitationRead ReadInvitation(std::string_view bytes, bool ended, Invitation& out);

// A number as the messages write it: optional sign and leading decimal digits, 0 when none.
[[nodiscard]] int32_t PeerNumber(std::string_view text);
// A login a partner may have: 1 to 6 of a-z and 0-9 (it names a file).
[[nodiscard]] bool ValidPartnerLogin(std::string_view login);
