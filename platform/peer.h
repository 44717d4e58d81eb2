#pragma once
// TCP between two games, on the game thread (Qt Network in the programs and in the
// driver alike). Notifications reach the one handler between ticks and keys; a blocking
// connect or send keeps serving them (and, in the programs, ticks and keys) meanwhile.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct PeerSocket;  // one socket object: listening, accepted or connecting

enum class PeerEvent { Accept, Receive, Close };
using PeerHandler = std::function<void(PeerSocket* socket, PeerEvent event)>;
void PeerSetHandler(PeerHandler handler);

// No connect or send holds the game more than this (a network wait: keys are held).
inline constexpr int kPeerConnectTimeoutMs = 4'000;

// An unopened socket object; tag is the caller's, for telling its objects apart.
[[nodiscard]] PeerSocket* PeerCreate(int tag);
[[nodiscard]] int PeerTag(const PeerSocket* socket);
// Listens on address ("0.0.0.0" for any) and port.
[[nodiscard]] bool PeerListen(PeerSocket* server, const std::string& address, uint16_t port, int backlog);
// True while a connection waits on a listening socket to be taken.
[[nodiscard]] bool PeerHasPending(PeerSocket* server);
// Takes the oldest waiting connection into the object into (closing what it held).
[[nodiscard]] bool PeerAccept(PeerSocket* server, PeerSocket* into);
// The other end's address as dotted text, "" when not connected.
[[nodiscard]] std::string PeerAddress(const PeerSocket* socket);
// Connects (closing what the object held), from localAddress unless it is "" or the
// any-address; gives up after timeoutMs. Blocking, serving notifications meanwhile.
[[nodiscard]] bool PeerConnect(PeerSocket* socket, const std::string& host, uint16_t port,
                               const std::string& localAddress, int timeoutMs = kPeerConnectTimeoutMs);
// Writes all of bytes; blocking, serving notifications meanwhile. False on an error.
[[nodiscard]] bool PeerSend(PeerSocket* socket, std::string_view bytes);
// What has arrived, at most max bytes; -1 when the socket cannot be read.
[[nodiscard]] int64_t PeerRead(PeerSocket* socket, char* buffer, std::size_t max);
// Closes the object's connection at once, without a close notification; the object stays.
void PeerDisconnect(PeerSocket* socket);
// Closes and frees the object; safe inside its own notification (freed afterwards).
void PeerDestroy(PeerSocket* socket);

// After a wait that the service answered with offer ("0" and, from a service with a
// relay, "|port|token"): when the service cannot reach this game, the game keeps a link
// to its relay, and connections the relay carries for a guest arrive on the listening
// sockets of portBase + 0..7 as accepted ones, their address the guest's. Does nothing
// without a relay in the offer, while a link is up, or once the game was found reachable.
void PeerRelayOffer(const std::string& serviceUrl, std::string_view offer, const std::string& login, uint16_t portBase);

// For the headless driver, which has no event loop of its own: serves notifications
// that are waiting, and then for up to waitMs more (0: only what is waiting).
void PeerServeEvents(int waitMs);

}  // namespace platform
