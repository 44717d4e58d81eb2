// The relay's timers, looked at after every round of events: connections that never
// said who they are, links that fell silent, pairs that idle or are done closing.
#include <algorithm>
#include <vector>

#include "service/relay.h"
#include "service/relay_parts.h"

namespace service {

void Relay::Tick() {
  // One reading of the clock serves the whole tick, so every limit below is measured against the
  // same moment.
  const int64_t now = NowMs();
  CloseSilentConns(now);
  EndLapsedLinks(now);
  std::erase_if(tokens_, [&](const auto& t) { return now - t.second.atMs > kTokenMs; });
  // Ids are gathered here and finished after the loop, because FinishPair erases from pairs_ and
  // would break the iteration.
  std::vector<int64_t> finished;
  for (auto& [id, p] : pairs_) {
    if (!p->closing && Late(*p, now)) ClosePair(*p);
    if (!p->closing) {
      // closing is read again after ClosePair, so a pair marked there is not resumed in the same
      // tick.
      Resume(*p, now);
    } else if (Written(*p) || now - p->closingMs > kClosingMs) {
      finished.push_back(id);
    }
  }
  for (const int64_t id : finished) FinishPair(id);
}

void Relay::CloseSilentConns(int64_t now) {
  std::vector<int> silent;
  for (const auto& [fd, c] : conns_)
    if (c->kind == Conn::Kind::Unknown && now - c->openedMs > kFirstBytesMs) silent.push_back(fd);
  for (const int fd : silent) CloseConn(fd);
}

void Relay::EndLapsedLinks(int64_t now) {
  std::vector<std::string> gone, unanswered;
  for (const auto& [login, link] : links_) {
    // A link that is both silent and unanswered goes only into gone, so the two lists share no
    // login. at() below would throw for a login no longer in links_.
    if (now - link->lastSeenMs > limits_.linkIdleSeconds * 1000) gone.push_back(login);
    else if (!link->relayed && now - link->probeMs > kProbeMs) unanswered.push_back(login);
  }
  for (const auto& login : unanswered) ProbeDone(*links_.at(login), false);
  for (const auto& login : gone) CloseConn(links_.at(login)->fd);
}

bool Relay::Late(const Pair& p, int64_t now) const {
  if (now - p.lastByteMs > limits_.idleSeconds * 1000) return true;
  // Only a port with a guest and no host can be late. If the host was asked at 5000 ms, the port
  // is late from 15001 ms on.
  for (std::size_t k = 0; k < kRelayPorts; ++k)
    if (p.guestFd[k] >= 0 && p.hostFd[k] < 0 && now - p.openedMs[k] > kDialOutMs) return true;
  return false;
}

// A slot of -1, or a descriptor no longer in conns_, counts as written.
bool Relay::Written(const Pair& p) const {
  const auto fds = p.Fds();
  return std::none_of(fds.begin(), fds.end(), [&](int fd) {
    const auto c = conns_.find(fd);
    return c != conns_.end() && !c->second->out.empty();
  });
}

void Relay::Resume(Pair& p, int64_t now) {
  // At a rate of 1000, a budget of 200 becomes 700 after 500 ms, and stops at 1000 after two
  // seconds.
  p.Refill(now, limits_.bytesPerSecond);
  for (const int fd : p.Fds())
    if (const auto c = conns_.find(fd); c != conns_.end()) {
      c->second->held = false;  // its turn is looked at again when it reads
      Arm(*c->second);
    }
}

void Relay::FinishPair(int64_t id) {
  const auto it = pairs_.find(id);
  if (it == pairs_.end()) return;
  // The descriptors are copied out because erasing the entry ends the pair. The pair is already
  // out of pairs_ when CloseConn runs for each of them.
  const auto fds = it->second->Fds();
  if (log) log("relay: pair " + std::to_string(id) + " closed");
  pairs_.erase(it);
  for (const int fd : fds)
    if (fd >= 0) CloseConn(fd);
}

}  // namespace service
