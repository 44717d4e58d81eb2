#pragma once
// The relay's own records, shared by its two halves (the lines and the carrying).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "service/relay.h"

namespace service {

inline constexpr int kRelayPorts = 8;
inline constexpr int kControlOffset = 7;
inline constexpr std::size_t kHeldBytes = std::size_t{64} * 1024;  // waiting to be written, per connection
inline constexpr std::size_t kReadBytes = 16384;                   // one read of a carried connection
inline constexpr int64_t kFirstBytesMs = 10'000;                   // a new connection says who it is within this
inline constexpr int64_t kDialOutMs = 10'000;                      // a host's game dials a connection within this
inline constexpr int64_t kProbeMs = 4'000;                         // the probe's answer within this
inline constexpr int64_t kTicketMs = 60'000;                       // a choose lets its guest connect within this
inline constexpr int64_t kTokenMs = 120'000;                       // a wait's token registers within this
inline constexpr int64_t kAnswerTurnMs = 15'000;  // a guest's match ports follow the answer within this
inline constexpr int64_t kClosingMs = 2'000;      // a closing pair's last bytes are written within this
inline constexpr uint32_t kUnwatched = ~0u;       // Conn::armed of one taken off the event loop

struct Relay::Conn {
  enum class Kind { Unknown, Guest, Host, Link, Probe };
  int fd = -1;
  Kind kind = Kind::Unknown;
  int port = 0;         // offset 0..7 of the port it came in on (Guest, Host)
  std::string address;  // the other end as we see it
  std::string head;     // first bytes, a link's partial line, or a guest's bytes held for its host
  std::string out;      // to be written
  int64_t pair = 0;     // Guest, Host
  std::string login;    // Link, Probe: the host's login
  int64_t openedMs = 0;
  bool eof = false;
  bool held = false;        // a host's first answer waits for another pair's turn
  bool counted = false;     // counted in perAddress_
  bool connecting = false;  // Probe: the connect has not finished
  uint32_t armed = 0;

  // Guest and Host connections carry a pair's bytes; the others speak to the relay itself.
  [[nodiscard]] bool Carried() const { return kind == Kind::Guest || kind == Kind::Host; }
};

struct Relay::Pair {
  int64_t id = 0;
  std::string host, guest, guestAddress, secret;
  std::array<int, kRelayPorts> guestFd;
  std::array<int, kRelayPorts> hostFd;
  std::array<int64_t, kRelayPorts> openedMs{};  // when the host was asked to dial the port
  bool answered = false;
  int64_t answeredMs = 0;
  double budget = 0;
  int64_t budgetMs = 0;
  int64_t lastByteMs = 0;
  bool closing = false;
  int64_t closingMs = 0;
  Pair() {
    guestFd.fill(-1);
    hostFd.fill(-1);
  }

  // The byte budget grows at rate bytes a second up to one second's worth.
  void Refill(int64_t now, int rate) {
    budget = std::min<double>(rate, budget + rate * static_cast<double>(now - budgetMs) / 1000.0);
    budgetMs = now;
  }
  // The slot at the other end of a carried connection's port (-1 while nobody is there).
  [[nodiscard]] int AcrossFd(const Conn& c) const {
    return (c.kind == Conn::Kind::Guest ? hostFd : guestFd)[static_cast<std::size_t>(c.port)];
  }
  // Every slot, the guest's before the host's port by port (-1 where nobody is).
  [[nodiscard]] std::array<int, std::size_t{2} * kRelayPorts> Fds() const {
    std::array<int, std::size_t{2} * kRelayPorts> fds{};
    for (std::size_t k = 0; k < kRelayPorts; ++k) {
      fds[2 * k] = guestFd[k];
      fds[2 * k + 1] = hostFd[k];
    }
    return fds;
  }
};

struct Relay::Link {
  int fd = -1;
  std::string login, secret, waitAddress;
  int controlPort = 0;
  bool relayed = false;  // the verdict: nobody reaches this game
  int probeFd = -1;
  std::string nonce;
  int64_t probeMs = 0;
  int64_t lastSeenMs = 0;
};

}  // namespace service
