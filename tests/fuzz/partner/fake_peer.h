#pragma once
// The peer sockets without a network, for the fuzz targets: the game's side is the
// platform's socket interface (platform/peer.h), the other side is driven from here. A
// connection carries bytes each way; notifications are posted and delivered when the
// game serves events, as between ticks on the real thread, or inside a blocking connect
// or send when they were queued for the next wait.
#include <cstdint>
#include <string>
#include <string_view>

namespace fakepeer {

struct Conn;  // one connection between this game and someone outside

// Everything forgotten: to be called when the game has destroyed all its sockets.
void Reset();
// Sockets the game has created and not destroyed.
[[nodiscard]] int LiveSockets();

// Someone at address connects to the game's port: null when nothing listens there.
Conn* Dial(const std::string& address, uint16_t port);
// The other end sends bytes / closes.
void Say(Conn* c, std::string_view bytes);
void Hangup(Conn* c);
// The latest connection the game opened to port (its connect), or null.
[[nodiscard]] Conn* Outgoing(uint16_t port);
// What the game sent on the connection so far.
[[nodiscard]] const std::string& Sent(const Conn* c);
[[nodiscard]] bool Open(const Conn* c);

// Makes the game's sends on the connection fail (reset by the other end).
void FailSends(Conn* c);
// The game's next connect fails.
void RefuseNextConnect();
// The next Say, Hangup or Dial happens inside the game's next blocking connect or send.
void DuringNextWait(bool on);
// The longest text the game sent in one send.
[[nodiscard]] std::size_t LongestSend();

}  // namespace fakepeer
