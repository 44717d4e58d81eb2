#pragma once
// The control port before an invitation is accepted: every connection that arrives waits
// here, unheard, until it shows a valid invitation, which then becomes the host's control
// connection; anything else, or silence, closes it. Private to the peer link.
#include <string>
#include <string_view>

#include "platform/peer.h"

inline constexpr int kControlPort = 7;

// Takes the control port's waiting connections (refused at once where none may come).
void ControlPortAccept();
// The candidate holding socket, or -1.
[[nodiscard]] int ControlCandidateOf(const platform::PeerSocket* socket);
void ControlCandidateEvent(int index, platform::PeerEvent event);
// Once a tick: silent candidates are closed, an invitation whose bytes have stopped is read.
void ControlPortTick();
// Every candidate closed (the link is closing).
void ControlPortClose();

// Traced for every connection closed unread: the port, the other end, why.
void TracePeerRefused(int port, const std::string& from, std::string_view why);
