#pragma once
// A TCP connection between players' computers known alive or dead within seconds, with
// no byte added to what the programs send: the kernel's keep-alive probes after a short
// silence, and a limit on how long sent data or probes may go unanswered. The probes
// also keep a home router's mapping of an idle connection fresh. Any TCP peer answers
// them, so the other end needs nothing of its own.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace livelink {

// A silent connection is probed after this long, and then every kProbeSeconds: a router
// forgets an idle connection after 60 s at the least, often more.
inline constexpr int kIdleSeconds = 10;
inline constexpr int kProbeSeconds = 3;
inline constexpr int kProbes = 3;
// Data or probes unanswered this long: the path is dead. Above a 10 s outage with the
// retransmissions' back-off, so such an outage is ridden out.
inline constexpr int kUnansweredMs = 18'000;

// Sets the times on a connected socket; false when the system refused one of them.
[[nodiscard]] inline bool KeepLinkAlive(int fd) {
  const int on = 1;
  const int idle = kIdleSeconds;
  const int interval = kProbeSeconds;
  const int probes = kProbes;
  const unsigned int unanswered = kUnansweredMs;
  return ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 &&
         ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unanswered, sizeof unanswered) == 0;
}

}  // namespace livelink
