// kickvox-peer-bench: the round trip of a ball message between two games on loopback.
// Two processes, each on the platform's peer sockets as the games use them: the host
// listens at 127.0.0.1 on the two ball ports, the guest connects from 127.0.0.2. The
// host sends "!id,1" on its ball port, the guest parses it as the game does and answers
// with the same player in its own numbering; the host parses the answer and times it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/partner/peer_messages.h"
#include "platform/peer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 200;
constexpr int kMeasured = 10'000;
constexpr int kHostSendsBall = 6;  // the host's ball port, the guest's is 5
constexpr int kGuestSendsBall = 5;
constexpr int kHostTag = 0, kGuestTag = 1;

std::string BallMessage(int id) {
  char text[32];
  std::snprintf(text, sizeof text, "!%d,1", id);
  return text;
}

// The ball messages of one read, as the receiving game takes them.
std::vector<PeerMessage> ReadBall(platform::PeerSocket* socket, bool hostSide) {
  std::array<char, 4097> buffer{};
  const int64_t n = platform::PeerRead(socket, buffer.data(), PartnerChannelReadBytes(PartnerChannel::Ball));
  if (n <= 0) return {};
  return ParsePeerRead(PartnerChannel::Ball, hostSide, false,
                       std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

int RunGuest(int portBase) {
  platform::PeerSocket* in = platform::PeerCreate(kGuestTag);   // the host's ball messages
  platform::PeerSocket* out = platform::PeerCreate(kGuestTag);  // ours
  bool closed = false;
  platform::PeerSetHandler([&](platform::PeerSocket* s, platform::PeerEvent e) {
    if (e == platform::PeerEvent::Close) closed = true;
    if (e != platform::PeerEvent::Receive || s != in) return;
    for (const PeerMessage& m : ReadBall(in, false))
      if (m.op == PeerOp::Ball && !platform::PeerSend(out, BallMessage(m.number))) closed = true;
  });
  // The handler first: the host may send while the second connect still waits.
  if (!platform::PeerConnect(in, "127.0.0.1", static_cast<uint16_t>(portBase + kHostSendsBall), "127.0.0.2") ||
      !platform::PeerConnect(out, "127.0.0.1", static_cast<uint16_t>(portBase + kGuestSendsBall), "127.0.0.2")) {
    std::fprintf(stderr, "guest: cannot connect to the host\n");
    return 1;
  }
  while (!closed) platform::PeerServeEvents(100);
  platform::PeerDestroy(in);
  platform::PeerDestroy(out);
  return 0;
}

struct HostRun {
  platform::PeerSocket* servers[2] = {};
  platform::PeerSocket* sockets[2] = {};  // accepted: guest's ball port, host's ball port
  int sent = 0;
  int expected = 0;
  Clock::time_point sentAt;
  std::vector<double> micros;
  bool failed = false;
};

void SendNext(HostRun& h) {
  h.expected = h.sent % 11 + 1;
  ++h.sent;
  h.sentAt = Clock::now();
  if (!platform::PeerSend(h.sockets[1], BallMessage(h.expected))) {
    std::fprintf(stderr, "host: send %d failed\n", h.sent);
    h.failed = true;
  }
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The guest in a process of its own; it waits for the port range on the pipe whose write
// end (toGuest) stays here.
pid_t StartGuest(int& toGuest) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(fds[1]);
    int portBase = 0;
    if (read(fds[0], &portBase, sizeof portBase) != sizeof portBase || portBase == 0) _exit(1);
    _exit(RunGuest(portBase));
  }
  close(fds[0]);
  toGuest = fds[1];
  return child;
}

// Both ball ports listening on the first free range of the two; 0 when none was free.
int ListenOnFreePorts(HostRun& h) {
  for (int base = 30000 + getpid() % 500 * 20; base < 60000; base += 20) {
    for (int i = 0; i < 2; ++i) {
      platform::PeerDestroy(h.servers[i]);
      h.servers[i] = platform::PeerCreate(kHostTag);
    }
    if (platform::PeerListen(h.servers[0], "127.0.0.1", static_cast<uint16_t>(base + kGuestSendsBall), 5) &&
        platform::PeerListen(h.servers[1], "127.0.0.1", static_cast<uint16_t>(base + kHostSendsBall), 5))
      return base;
  }
  return 0;
}

void AcceptGuest(HostRun& h, platform::PeerSocket* server) {
  for (int i = 0; i < 2; ++i)
    if (server == h.servers[i] && !platform::PeerAccept(server, h.sockets[i])) {
      std::fprintf(stderr, "host: accept failed\n");
      h.failed = true;
    }
}

// The guest's answers: each must name the player just sent; the next goes at once.
void TakeAnswers(HostRun& h, platform::PeerSocket* s) {
  const Clock::time_point now = Clock::now();
  for (const PeerMessage& m : ReadBall(s, true)) {
    if (m.op != PeerOp::Ball || m.number != h.expected) {
      std::fprintf(stderr, "host: answer %s for player %d\n", m.text.c_str(), h.expected);
      h.failed = true;
      return;
    }
    if (h.sent > kWarmUp) h.micros.push_back(std::chrono::duration<double, std::micro>(now - h.sentAt).count());
    if (h.sent < kWarmUp + kMeasured) SendNext(h);
  }
}

void OnHostEvent(HostRun& h, platform::PeerSocket* s, platform::PeerEvent e) {
  if (e == platform::PeerEvent::Close) {
    std::fprintf(stderr, "host: the guest closed after %d messages\n", h.sent);
    h.failed = true;
  }
  if (e == platform::PeerEvent::Accept) AcceptGuest(h, s);
  else if (e == platform::PeerEvent::Receive && s == h.sockets[0]) TakeAnswers(h, s);
}

// Serves the sockets until every measured answer is in, something failed, or two minutes passed.
void Serve(HostRun& h) {
  bool started = false;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
  while (!h.failed && static_cast<int>(h.micros.size()) < kMeasured && Clock::now() < deadline) {
    if (!started && platform::PeerAddress(h.sockets[0]) != "" && platform::PeerAddress(h.sockets[1]) != "") {
      started = true;
      SendNext(h);
    }
    platform::PeerServeEvents(started ? 100 : 10);
  }
}

int Report(const HostRun& h) {
  if (h.failed || static_cast<int>(h.micros.size()) < kMeasured) {
    std::printf("ball round trip: failed after %zu messages\n", h.micros.size());
    return 1;
  }
  double sum = 0;
  for (double v : h.micros) sum += v;
  std::printf(
      "ball round trip over %d messages, 127.0.0.1 <-> 127.0.0.2: p50 %.3f ms, p99 %.3f ms, max %.3f ms, "
      "mean %.3f ms (goal: p99 under 2 ms)\n",
      kMeasured, Percentile(h.micros, 0.50) / 1000, Percentile(h.micros, 0.99) / 1000, Percentile(h.micros, 1.0) / 1000,
      sum / kMeasured / 1000);
  return 0;
}

}  // namespace

int main() {
  int toGuest = -1;
  const pid_t child = StartGuest(toGuest);
  if (child < 0) return 1;
  HostRun h;
  const int portBase = ListenOnFreePorts(h);
  if (!portBase || write(toGuest, &portBase, sizeof portBase) != sizeof portBase) {
    std::fprintf(stderr, "host: no free ports\n");
    return 1;
  }
  for (int i = 0; i < 2; ++i) h.sockets[i] = platform::PeerCreate(kHostTag);
  platform::PeerSetHandler([&](platform::PeerSocket* s, platform::PeerEvent e) { OnHostEvent(h, s, e); });
  Serve(h);
  for (int i = 0; i < 2; ++i) {
    platform::PeerDestroy(h.sockets[i]);
    platform::PeerDestroy(h.servers[i]);
  }
  close(toGuest);
  int status = 0;
  waitpid(child, &status, 0);
  return Report(h);
}
