#pragma once
// The peer link: eight TCP ports (peerPortBase + 0 .. 7) on each game, five logical
// channels over them, and every received message handed to the operation that owns it.
#include <string>
#include <string_view>

#include "game/partner/peer_messages.h"

// Creates the 24 socket objects and listens on the eight ports at listenAddress.
[[nodiscard]] bool PartnerLinkOpen();
// Guest: connects the control port and sends the invitation.
[[nodiscard]] bool PartnerInvite(const std::string& address, const std::string& inviterId);
// Guest: connects the seven match ports and sends the handshake "!" A "|" B.
[[nodiscard]] bool PartnerConnect(const std::string& login, const std::string& address, const std::string& textA,
                                  const std::string& textB);
// Sends on this role's socket of the channel (at most 999 bytes); false on an error.
bool PartnerSend(PartnerChannel channel, std::string_view text);
// Host's Y: the match ports are open from now on, to the inviter's address only.
void PartnerOpenMatchPorts();
// Relay told to quit, all sockets gone, the player out of the waiting list.
void PartnerLinkClose();

// One read of the channel, as received on the host's accepted socket (hostSide) or the
// guest's connecting one, acted on message by message.
void PartnerDispatchRead(PartnerChannel channel, bool hostSide, std::string_view read);
