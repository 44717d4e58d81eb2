// The peer link over the platform's sockets: the listening, accepted and connecting
// socket of each port 0..7, the five channels over them, and the receive dispatch. Each
// connection has one owner: the host reads only the connections the accepted invitation
// and the inviter's match ports opened, the guest only its own; who is host is settled by
// the invitation, never by the socket a read arrives on.
#include "game/partner/peer_link.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "game/partner/chat.h"
#include "game/partner/control_port.h"
#include "game/partner/live_partner.h"
#include "game/partner/matchmaking.h"
#include "game/partner/partner.h"
#include "game/partner/partner_match.h"
#include "game/shell/game_state.h"
#include "game/shell/settings.h"
#include "game/speech/relay.h"
#include "platform/peer.h"
#include "platform/trace.h"

namespace {

enum Family : int { kServer = 0, kReceive = 1, kClient = 2 };
// Connections are taken from the system's queue as they come; a bigger queue only
// lets a burst of connects wait for that.
constexpr int kListenBacklog = 16;
// A message not yet whole never grows past a read's buffer: a peer that sends more is
// not speaking the protocol.
constexpr std::size_t kPendingMax = 5000;
constexpr std::size_t kSendMax = 999;  // the 1000-byte send buffer with its terminator

// The port each role sends a channel on (Main, Event, Announce, Ball, Control).
constexpr std::array<int, 5> kHostSends = {0, 1, 4, 6, 7};
constexpr std::array<int, 5> kGuestSends = {0, 2, 3, 5, 7};

// What a socket that reads does with what arrives on port k.
enum class ReadRole { Channel, Discard, LeaveUnread };
struct PortRead {
  ReadRole role;
  PartnerChannel channel;
};
constexpr std::array<PortRead, 8> kHostReads = {{
    {ReadRole::Channel, PartnerChannel::Main},
    {ReadRole::LeaveUnread, {}},
    {ReadRole::Channel, PartnerChannel::Event},
    {ReadRole::Channel, PartnerChannel::Announce},
    {ReadRole::Discard, {}},
    {ReadRole::Channel, PartnerChannel::Ball},
    {ReadRole::Discard, {}},
    {ReadRole::Channel, PartnerChannel::Control},
}};
constexpr std::array<PortRead, 8> kGuestReads = {{
    {ReadRole::Channel, PartnerChannel::Main},
    {ReadRole::Channel, PartnerChannel::Event},
    {ReadRole::LeaveUnread, {}},
    {ReadRole::Discard, {}},
    {ReadRole::Channel, PartnerChannel::Announce},
    {ReadRole::Discard, {}},
    {ReadRole::Channel, PartnerChannel::Ball},
    {ReadRole::Channel, PartnerChannel::Control},
}};

uint16_t Port(int k) { return static_cast<uint16_t>(GameSettings().peerPortBase + k); }

platform::PeerSocket*& Slot(int family, int k) {
  if (family == kServer) return game.serverSockets[k];
  if (family == kReceive) return game.receiveSockets[k];
  return game.clientSockets[k];
}

void HandshakeCheck(const std::string& text) {
  // Once the match is on, a handshake is no message of the match: starting it again would
  // reset the score and load its sounds a second time.
  if (game.partnerMatchOn) return;
  const std::size_t bar = text.find('|');
  const std::string login = text.substr(0, bar);
  // Only the inviter, after Y, from his address (checked at the accept), under the login
  // of his invitation (the list may have been read again since).
  if (bar == std::string::npos || !game.matchPortsOpen || !game.isHost || !ValidPartnerLogin(login) ||
      login != game.inviterLogin) {
    platform::TraceEvent("handshake_refused").Str("text", text);
    LeavePartnerPlay();
    return;
  }
  game.partnerLogin = login;
  if (!BeginPartnerMatch()) {
    LeavePartnerPlay();
    return;
  }
  game.isHost = 1;
}

void Act(const PeerMessage& m) {
  switch (m.op) {
    case PeerOp::Handshake: HandshakeCheck(m.text.substr(1)); break;
    case PeerOp::Clock: PartnerMatchClock(m.number); break;
    case PeerOp::PartnerQuit: PartnerMatchAbort(); break;
    case PeerOp::OpenChat:
      if (!OpenChatFromMatch()) PartnerSend(PartnerChannel::Event, "~");
      break;
    case PeerOp::LeaveChat: LeaveChat(); break;
    case PeerOp::TypingFocus:
      if (m.number == 1) PartnerWritingStarted();
      else PartnerWritingStopped();
      break;
    case PeerOp::OutOfPlay: PartnerOutOfPlay(m.number); break;
    case PeerOp::Goal: PartnerScored(); break;
    case PeerOp::Referee: PartnerRefereeFollow(m.number); break;
    case PeerOp::ChatLine: ChatLineArrived(m.text); break;
    case PeerOp::Restart: PartnerRestartFollow(m.number); break;
    case PeerOp::TackleWon: PartnerTackleWon(); break;
    case PeerOp::Ball: PartnerTakeBall(m.number, m.flag); break;
    case PeerOp::Pause: PartnerMatchPause(); break;
    case PeerOp::Resume: PartnerMatchResumeMessage(); break;
    case PeerOp::Invitation: break;  // the control connection already carried one
    case PeerOp::Withdrawn: InvitationWithdrawn(); break;
    case PeerOp::SavingStarts: StartSaving(); break;
    case PeerOp::Transfer: PartnerMatchApplyTransfer(m.text); break;
    case PeerOp::FullTime: PartnerMatchEnd(); break;
    case PeerOp::HalfOver: PartnerHalfOver(); break;
    case PeerOp::Accepted: InvitationAccepted(); break;
    case PeerOp::Declined: InvitationDeclined(); break;
    case PeerOp::TransferApplied: PartnerTransferAnswered(true); break;
    case PeerOp::TransferFailed: PartnerTransferAnswered(false); break;
  }
}

// Takes the waiting connections of port k: the control port's wait for an invitation; a
// match port only from the inviter's address after the host's Y, every other connection
// closed at once.
void AcceptWaiting(int k) {
  if (k == kControlPort) {
    ControlPortAccept();
    return;
  }
  platform::PeerSocket* server = game.serverSockets[k];
  while (game.partnerLinkActive && PeerHasPending(server)) {
    if (!game.channelConnected[k] && PeerAccept(server, game.receiveSockets[k])) {
      const std::string from = PeerAddress(game.receiveSockets[k]);
      if (game.matchPortsOpen && from == game.inviterAddress) {
        game.channelConnected[k] = 1;
        continue;
      }
      TracePeerRefused(k, from, "not the inviter");
      PeerDisconnect(game.receiveSockets[k]);
      continue;
    }
    platform::PeerSocket* extra = platform::PeerCreate(-1);
    const bool taken = PeerAccept(server, extra);
    TracePeerRefused(k, PeerAddress(extra), "busy");
    platform::PeerDestroy(extra);
    if (!taken) return;
  }
}

void Dispatch(PartnerChannel channel, const std::vector<PeerMessage>& messages) {
  for (const PeerMessage& m : messages) {
    platform::TraceEvent("recv").Str("channel", PartnerChannelName(channel)).Str("text", m.text);
    Act(m);
    if (!game.partnerLinkActive) return;
  }
}

// What waits of port k's stream, taken as far as it is whole (flush: see PeerFlush).
void TakePending(int k, bool hostSide, PartnerChannel channel, PeerFlush flush) {
  std::string& pending = game.peerPending[k];
  const std::size_t before = pending.size();
  const std::vector<PeerMessage> messages =
      TakePeerMessages(channel, hostSide, game.screen == SCREEN_VOICE_CHAT, pending, flush);
  if (messages.empty() && pending.size() < before)
    platform::TraceEvent("recv").Str("channel", PartnerChannelName(channel)).Int("ignored", 1);
  Dispatch(channel, messages);
}

void Receive(platform::PeerSocket* socket, bool hostSide, int k) {
  const PortRead r = (hostSide ? kHostReads : kGuestReads)[static_cast<std::size_t>(k)];
  if (r.role == ReadRole::LeaveUnread) return;
  std::array<char, kEventReadBytes + 1> buffer{};  // one byte more than the largest read
  const std::size_t max = r.role == ReadRole::Channel ? PartnerChannelReadBytes(r.channel) : kPeerReadBytes;
  const int64_t n = platform::PeerRead(socket, buffer.data(), max);
  if (n > 0) PartnerHeard(r.role == ReadRole::Discard);
  if (r.role == ReadRole::Discard || n <= 0 || !game.partnerLinkActive) return;
  const std::string_view read(buffer.data(), static_cast<std::size_t>(n));
  // A chat line's end cannot be told: each read of the event channel stands alone.
  if (r.channel == PartnerChannel::Event) {
    PartnerDispatchRead(r.channel, hostSide, read);
    return;
  }
  std::string& pending = game.peerPending[k];
  pending.append(read);
  if (pending.size() > kPendingMax) pending.clear();
  TakePending(k, hostSide, r.channel, PeerFlush::None);
}

// This side's own connection of port k: the host's accepted one once its invitation (port
// 7) or the inviter's match port was taken, the guest's connecting one.
bool Owned(bool hostSide, int k) { return hostSide ? game.isHost && game.channelConnected[k] : !game.isHost; }

// A connection of the match, or any once the match is on, ended on the partner's side.
void MatchConnectionClosed(bool hostSide, int k) {
  // The partner closes right after its last message (full time on the control port, its
  // quit on the main one): what still waits there is taken before the loss.
  for (int port : {kControlPort, 0}) {
    platform::PeerSocket* socket = hostSide ? game.receiveSockets[port] : game.clientSockets[port];
    if (game.partnerLinkActive && socket) Receive(socket, hostSide, port);
  }
  if (!game.partnerLinkActive) return;
  // Whatever screen is current: in the match the loss is told once his leave message can
  // no longer come; before it the connection being made is lost.
  if (game.partnerMatchOn) PartnerConnectionEnded(k);
  else PartnerLostBeforeMatch();
}

void Closed(bool hostSide, int k) {
  if (!Owned(hostSide, k)) return;
  if (k != kControlPort || game.partnerMatchOn) {
    MatchConnectionClosed(hostSide, k);
    return;
  }
  if (hostSide && game.matchPortsOpen) {
    // The guest may have connected, sent the handshake and gone before this game
    // served any of it: the connections and the handshake come first.
    for (int port = 0; port < kControlPort && game.partnerLinkActive; ++port) AcceptWaiting(port);
    if (game.partnerLinkActive && game.channelConnected[0]) Receive(game.receiveSockets[0], true, 0);
    if (!game.partnerLinkActive) return;
  }
  if (hostSide) game.channelConnected[k] = 0;
  ControlChannelClosed();
  if (hostSide && game.partnerLinkActive) AcceptWaiting(k);  // an invitation that waited
}

// Which of this side's objects a socket is: family and port, or family -1.
std::pair<int, int> Locate(const platform::PeerSocket* socket) {
  for (int k = 0; k < kPeerChannels; ++k)
    for (int family : {kServer, kReceive, kClient})
      if (Slot(family, k) == socket) return {family, k};
  return {-1, -1};
}

void OnPeerEvent(platform::PeerSocket* socket, platform::PeerEvent event) {
  if (!game.partnerLinkActive || !socket) return;
  if (const int candidate = ControlCandidateOf(socket); candidate >= 0) {
    ControlCandidateEvent(candidate, event);
    return;
  }
  const auto [family, k] = Locate(socket);
  if (family < 0) return;
  const bool hostSide = family == kReceive;
  switch (event) {
    case platform::PeerEvent::Accept:
      if (family == kServer) AcceptWaiting(k);
      break;
    case platform::PeerEvent::Receive:
      if (family != kServer && Owned(hostSide, k)) Receive(socket, hostSide, k);
      break;
    case platform::PeerEvent::Close:
      if (family != kServer) Closed(hostSide, k);
      break;
  }
}

}  // namespace

void PartnerDispatchRead(PartnerChannel channel, bool hostSide, std::string_view read) {
  const bool chatScreen = game.screen == SCREEN_VOICE_CHAT;
  const std::vector<PeerMessage> messages = ParsePeerRead(channel, hostSide, chatScreen, read);
  if (messages.empty())
    platform::TraceEvent("recv").Str("channel", PartnerChannelName(channel)).Str("text", read).Int("ignored", 1);
  Dispatch(channel, messages);
}

void PartnerLinkTick() {
  if (!game.partnerLinkActive) return;
  ControlPortTick();
  PartnerLiveTick();
  if (!game.partnerLinkActive) return;
  // A number at the end of a stream is whole once a tick has passed without more.
  const auto& reads = game.isHost ? kHostReads : kGuestReads;
  for (int k = 0; k < kPeerChannels && game.partnerLinkActive; ++k) {
    const PortRead r = reads[static_cast<std::size_t>(k)];
    if (!game.peerPending[k].empty() && r.role == ReadRole::Channel)
      TakePending(k, game.isHost != 0, r.channel, PeerFlush::Numbers);
  }
}

bool PartnerLinkOpen() {
  platform::PeerSetHandler(OnPeerEvent);
  PartnerLiveReset();
  for (int k = 0; k < kPeerChannels; ++k) {
    game.peerPending[k].clear();
    for (int family : {kServer, kClient, kReceive}) Slot(family, k) = platform::PeerCreate(family * kPeerChannels + k);
  }
  const std::string& address = GameSettings().listenAddress;
  for (int k = 0; k < kPeerChannels; ++k) {
    if (platform::PeerListen(game.serverSockets[k], address, Port(k), kListenBacklog)) continue;
    std::fprintf(stderr,
                 "kickvox: partner play cannot listen on %s port %d; it needs ports %d to %d, which "
                 "peerPortBase in settings.ini moves\n",
                 address.c_str(), Port(k), Port(0), Port(kPeerChannels - 1));
    platform::TraceEvent("ports_taken").Int("port", Port(k));
    return false;
  }
  return true;
}

bool PartnerInvite(const std::string& address, const std::string& inviterId) {
  if (!platform::PeerConnect(game.clientSockets[kControlPort], address, Port(kControlPort),
                             GameSettings().listenAddress))
    return false;
  return PartnerSend(PartnerChannel::Control, "!" + inviterId + "|" + game.playerFirstName + "|" + game.playerLastName);
}

bool PartnerConnect(const std::string& login, const std::string& address, const std::string& textA,
                    const std::string& textB) {
  game.partnerLogin = login;
  for (int k = 0; k < kControlPort; ++k)
    if (!platform::PeerConnect(game.clientSockets[k], address, Port(k), GameSettings().listenAddress)) return false;
  game.isHost = 0;
  if (!PartnerSend(PartnerChannel::Main, "!" + textA + "|" + textB)) return false;
  for (int k = 0; k < kControlPort; ++k) game.channelConnected[k] = 1;
  return true;
}

bool PartnerSend(PartnerChannel channel, std::string_view text) {
  text = text.substr(0, kSendMax);
  const auto c = static_cast<std::size_t>(channel);
  platform::PeerSocket* socket = game.isHost ? game.receiveSockets[kHostSends[c]] : game.clientSockets[kGuestSends[c]];
  platform::TraceEvent("send").Str("channel", PartnerChannelName(channel)).Str("text", text);
  return platform::PeerSend(socket, text);
}

void PartnerOpenMatchPorts() {
  game.matchPortsOpen = 1;
  game.inviterAddress = PeerAddress(game.receiveSockets[kControlPort]);
}

void PartnerLinkClose() {
  if (!game.partnerLinkActive) return;
  game.partnerLinkActive = 0;
  RelayStop();
  ControlPortClose();
  for (int k = 0; k < kPeerChannels; ++k) {
    game.channelConnected[k] = 0;
    game.peerPending[k].clear();
    for (int family : {kServer, kClient, kReceive}) {
      platform::PeerDestroy(Slot(family, k));
      Slot(family, k) = nullptr;
    }
  }
  game.matchPortsOpen = 0;
  game.inviterAddress.clear();
  game.inviterLogin.clear();
  ServiceRemove();
}
