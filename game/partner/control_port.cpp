// The control port's connections that have not shown an invitation yet. A stranger can
// connect as often as he likes: he is never heard, cannot hide a real invitation behind
// his own, and his closing changes nothing for the player.
#include "game/partner/control_port.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/partner/partner.h"
#include "game/partner/peer_messages.h"
#include "game/shell/game_state.h"
#include "platform/trace.h"

namespace {

constexpr int32_t kCandidateTicks = 100;  // 5 s to show an invitation

using Candidate = PartnerFields::ControlCandidate;

Candidate& At(int i) { return game.controlCandidates[static_cast<std::size_t>(i)]; }

void Drop(int i) {
  platform::PeerDestroy(At(i).socket);
  At(i) = Candidate{};
}

void Refuse(int i, std::string_view why) {
  TracePeerRefused(kControlPort, platform::PeerAddress(At(i).socket), why);
  Drop(i);
}

// A connection may wait here only while this player browses the list or waits for the
// answer to his own invitation (the partner may have invited him at the same moment).
bool CandidatesWelcome() {
  return game.partnerLinkActive && game.screen == SCREEN_PARTNER_SELECT && !game.declinePending &&
         !game.channelConnected[kControlPort] && !game.matchPortsOpen;
}

// A free place, or the oldest stranger's (never a parked invitation's).
int FreePlace() {
  int oldest = -1;
  for (int i = 0; i < kControlCandidates; ++i) {
    if (!At(i).socket) return i;
    if (!At(i).parked && (oldest < 0 || At(i).ticks > At(oldest).ticks)) oldest = i;
  }
  if (oldest >= 0) Refuse(oldest, "crowded");
  return oldest;
}

void RefuseOthers(int keep) {
  for (int i = 0; i < kControlCandidates; ++i)
    if (i != keep && At(i).socket) Refuse(i, "busy");
}

// The candidate's invitation is this player's: it becomes the host's control connection.
void Accept(int i, const Invitation& invitation) {
  std::swap(game.receiveSockets[kControlPort], At(i).socket);
  Drop(i);  // the unused object that stood in its place
  game.channelConnected[kControlPort] = 1;
  game.isHost = 1;
  game.inviterLogin = invitation.login;
  RefuseOthers(-1);
  platform::TraceEvent("recv").Str("channel", "control").Str("text", "!" + invitation.login);
  PlayWaveFile("%slevel3\\reminder.wav");
  InvitationArrived(invitation);
}

void Read(int i, bool ended) {
  Invitation invitation;
  switch (ReadInvitation(At(i).bytes, ended, invitation)) {
    case InvitationRead::Incomplete: return;
    case InvitationRead::Invalid: Refuse(i, "not an invitation"); return;
    case InvitationRead::Valid: break;
  }
  if (game.inviteSent) {
    // Only the player this side invited may cross its invitation with his own.
    const PartnerEntry& invited = game.partnerList[0];  // login, text B, his login, address
    if (invitation.login != invited.lastName) {
      Refuse(i, "busy");
      return;
    }
    // Both invited each other: the smaller login stays the guest, the other withdraws.
    if (invited.login < invitation.login) {
      At(i).parked = 1;
      platform::TraceEvent("invitation_crossed").Str("keep", "guest");
      return;
    }
    platform::TraceEvent("invitation_crossed").Str("keep", "host");
    platform::PeerDisconnect(game.clientSockets[kControlPort]);
    game.inviteSent = 0;
    StopPartnerSoundsButBackground();
  }
  if (!CandidatesWelcome()) {
    Refuse(i, "busy");
    return;
  }
  Accept(i, invitation);
}

}  // namespace

void TracePeerRefused(int port, const std::string& from, std::string_view why) {
  platform::TraceEvent("peer_refused").Int("port", port).Str("from", from).Str("why", why);
}

void ControlPortAccept() {
  platform::PeerSocket* server = game.serverSockets[kControlPort];
  while (game.partnerLinkActive && platform::PeerHasPending(server)) {
    platform::PeerSocket* taken = platform::PeerCreate(-1);
    if (!platform::PeerAccept(server, taken)) {
      platform::PeerDestroy(taken);
      return;
    }
    const int i = CandidatesWelcome() ? FreePlace() : -1;
    if (i < 0) {
      TracePeerRefused(kControlPort, platform::PeerAddress(taken), "busy");
      platform::PeerDestroy(taken);
      continue;
    }
    At(i).socket = taken;
  }
}

int ControlCandidateOf(const platform::PeerSocket* socket) {
  for (int i = 0; i < kControlCandidates; ++i)
    if (socket && At(i).socket == socket) return i;
  return -1;
}

void ControlCandidateEvent(int i, platform::PeerEvent event) {
  if (event != platform::PeerEvent::Receive) {
    Drop(i);  // gone before it said anything this side acts on: nothing to tell the player
    return;
  }
  std::array<char, kPeerReadBytes> buffer{};
  platform::PeerSocket* socket = At(i).socket;
  const int64_t n = platform::PeerRead(socket, buffer.data(), buffer.size());
  if (At(i).socket != socket || n <= 0) return;  // closed meanwhile, or nothing there
  At(i).bytes.append(buffer.data(), static_cast<std::size_t>(n));
  At(i).quiet = 0;
  if (At(i).parked) {
    At(i).bytes.clear();
    return;
  }
  Read(i, false);
}

void ControlPortTick() {
  for (int i = 0; i < kControlCandidates && game.partnerLinkActive; ++i) {
    Candidate& c = At(i);
    if (!c.socket || c.parked) continue;
    if (++c.ticks > kCandidateTicks) {
      Refuse(i, "silent");
    } else if (c.quiet && !c.bytes.empty()) {
      Read(i, true);  // the bytes have stopped: the last name ends here
    } else {
      c.quiet = 1;
    }
  }
}

void ControlPortClose() {
  for (int i = 0; i < kControlCandidates; ++i)
    if (At(i).socket) Drop(i);
}
