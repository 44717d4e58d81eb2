#pragma once
// Between the peer sockets and the relay dial-out (inside platform/net only): the
// connections the relay carries, and those of the control port held back while the
// service's probe may be among them, wait here to be taken as accepted ones.
#include <QTcpServer>

#include <cstdint>
#include <string>

#include "platform/peer.h"

class QTcpSocket;

namespace platform {

// Defined by the peer sockets: the accept notification of a listening socket.
void PeerAnnounceAccept(PeerSocket* server);
// A connected socket known dead within seconds and kept fresh in routers while idle.
void PeerKeepAlive(QTcpSocket* socket);

namespace relay {

// A listening socket of partner play on port, and its end.
void Listening(PeerSocket* server, QTcpServer* qserver, uint16_t port);
void Forget(PeerSocket* server);
// New connections on server: true when they were taken to be looked at first (the
// probe may be among them); they are announced later.
[[nodiscard]] bool Screen(PeerSocket* server, QTcpServer* qserver);
[[nodiscard]] bool HasPending(const PeerSocket* server);
// The oldest waiting connection, and the address to give as its other end ("" for its own).
[[nodiscard]] QTcpSocket* Take(PeerSocket* server, std::string& shownAddress);

}  // namespace relay
}  // namespace platform
