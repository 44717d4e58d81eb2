// The partner's game known alive. The kernel already tells a dead path within seconds (the
// keep-alive times of every connection); what it cannot tell is a game that stopped while
// its computer still answers. So each game sends a byte every few seconds on a connection
// of the match that the other only sends on: any game throws away what arrives there, so
// a partner that does not know the beat is not troubled by it, and is never timed out.
#include "game/partner/live_partner.h"

#include "game/partner/control_port.h"
#include "game/partner/partner_match.h"
#include "game/shell/game_state.h"
#include "platform/peer.h"
#include "platform/trace.h"

namespace {

constexpr int32_t kBeatTicks = 100;        // 5 s between beats
constexpr int32_t kSilentTicksMax = 500;   // 25 s without a byte from a game that beats
constexpr int32_t kEndingGraceTicks = 60;  // 3 s for a leave message still on its way
// The ports a role beats on: the other role's socket there is one it only sends on.
constexpr int kHostBeatPort = 3;
constexpr int kGuestBeatPort = 4;
// The partner leaves by a message on one of these, then closes: the quit on the main
// connection, full time on the control one.
constexpr uint32_t kLeaveWays = (1U << 0) | (1U << kControlPort);

bool MatchRunning() { return game.partnerLinkActive && game.partnerMatchOn && !game.matchLeft; }

void Beat() {
  platform::PeerSocket* socket = game.isHost ? game.receiveSockets[kHostBeatPort] : game.clientSockets[kGuestBeatPort];
  (void)platform::PeerSend(socket, ".");  // a dead path shows as the connection's end
}

}  // namespace

void PartnerHeard(bool beat) {
  game.partnerSilentTicks = 0;
  if (beat) game.partnerBeats = 1;
}

void PartnerLiveTick() {
  if (!MatchRunning()) return;
  if (game.endingTicks > 0 && ++game.endingTicks > kEndingGraceTicks) {
    platform::TraceEvent("partner_lost").Str("why", "connection ended");
    PartnerMatchLost();
    return;
  }
  if (game.partnerBeats && ++game.partnerSilentTicks > kSilentTicksMax) {
    platform::TraceEvent("partner_lost").Str("why", "silent");
    PartnerMatchLost();
    return;
  }
  if (++game.beatTicks >= kBeatTicks) {
    game.beatTicks = 0;
    Beat();
  }
}

void PartnerConnectionEnded(int k) {
  game.endedPorts |= 1U << static_cast<unsigned>(k);
  if (!MatchRunning()) return;
  if ((game.endedPorts & kLeaveWays) == kLeaveWays) {
    platform::TraceEvent("partner_lost").Str("why", "connections ended");
    PartnerMatchLost();
  } else if (game.endingTicks == 0) {
    game.endingTicks = 1;
  }
}

void PartnerLiveReset() {
  game.partnerSilentTicks = 0;
  game.partnerBeats = 0;
  game.beatTicks = 0;
  game.endedPorts = 0;
  game.endingTicks = 0;
}
