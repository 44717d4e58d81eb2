// The relay's carrying: which pair a guest's connection belongs to, the bytes both
// ways unchanged, the limits of a pair, and a pair's connections closing together.
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "service/relay.h"
#include "service/relay_parts.h"

namespace service {

namespace {

// What waits to be written on c's way: at the other end, or held in c's head while
// the other end is not there yet.
std::size_t Waiting(const Relay::Conn& c, const Relay::Conn* across) {
  return across ? across->out.size() : c.head.size();
}

}  // namespace

bool Relay::Incomplete(const Pair& p) const {
  for (int k = 0; k < kControlOffset; ++k)
    if (p.guestFd[static_cast<std::size_t>(k)] < 0) return true;
  return false;
}

void Relay::Arm(Conn& c) {
  uint32_t want = 0;
  if (!c.out.empty() || c.connecting) want |= EPOLLOUT;
  if (c.Carried()) {
    const auto it = pairs_.find(c.pair);
    if (it != pairs_.end() && !c.eof && !c.held && !it->second->closing && it->second->budget >= 1 &&
        Waiting(c, Across(*it->second, c)) < kHeldBytes)
      want |= EPOLLIN;
  } else if (!c.eof) {
    want |= EPOLLIN;
  }
  // A carried connection that has ended and has nothing left to write is not watched at
  // all: its hang-up would be reported again and again until its pair is closed.
  if (c.eof && c.out.empty() && c.Carried()) {
    if (c.armed != kUnwatched) (void)::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    c.armed = kUnwatched;
    return;
  }
  if (want == c.armed) return;
  epoll_event e{};
  e.events = want;
  e.data.fd = c.fd;
  (void)::epoll_ctl(epoll_, c.armed == kUnwatched ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &e);
  c.armed = want;
}

Relay::Conn* Relay::Across(const Pair& p, const Conn& c) const {
  const auto other = conns_.find(p.AcrossFd(c));
  return other != conns_.end() ? other->second.get() : nullptr;
}

void Relay::Send(Conn& c, const std::string& bytes) {
  c.out += bytes;
  if (!c.connecting) OnWritable(c.fd);
  else Arm(c);
}

void Relay::OnReadable(int fd) {
  auto it = conns_.find(fd);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  if (c.Carried()) return Carry(c);
  char buffer[512];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) return CloseConn(fd);
  if (c.kind == Conn::Kind::Probe) return;  // its other end is our own host's game
  c.head.append(buffer, static_cast<std::size_t>(n));
  // Each line may close or change the connection: look it up again every time.
  for (;;) {
    auto again = conns_.find(fd);
    if (again == conns_.end()) return;
    Conn& now = *again->second;
    if (now.Carried()) return Arm(now);
    const std::size_t before = now.head.size();
    const Conn::Kind kind = now.kind;
    FirstBytes(now);
    again = conns_.find(fd);
    if (again == conns_.end()) return;
    if (again->second->head.size() == before && again->second->kind == kind) return;
  }
}

void Relay::OnWritable(int fd) {
  auto it = conns_.find(fd);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  if (c.connecting && !ConnectFinished(c)) return;
  if (!Flush(c)) return;
  if (c.out.empty() && c.eof && !c.Carried()) return CloseConn(fd);
  Arm(c);
  // Room again here: the other end may read on.
  if (!c.Carried()) return;
  const auto p = pairs_.find(c.pair);
  if (p == pairs_.end()) return;
  if (Conn* other = Across(*p->second, c)) Arm(*other);
}

bool Relay::ConnectFinished(Conn& c) {
  int error = 0;
  socklen_t n = sizeof error;
  if (::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error == 0) {
    c.connecting = false;
    return true;
  }
  // Nothing answers at the game's address: it needs the relay.
  const auto link = links_.find(c.login);
  if (link != links_.end() && link->second->probeFd == c.fd) ProbeDone(*link->second, false);
  else CloseConn(c.fd);
  return false;
}

bool Relay::Flush(Conn& c) {
  while (!c.out.empty()) {
    const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n <= 0) {
      WriteFailed(c);
      return false;
    }
    c.out.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

void Relay::WriteFailed(Conn& c) {
  c.out.clear();
  if (!c.Carried()) return CloseConn(c.fd);
  c.eof = true;
  const auto p = pairs_.find(c.pair);
  if (p != pairs_.end()) ClosePair(*p->second);
}

void Relay::GuestControl(Conn& c, const std::string& login) {
  const int64_t now = NowMs();
  std::erase_if(tickets_, [&](const Ticket& t) { return now - t.atMs > kTicketMs; });
  const auto ticket = std::find_if(tickets_.begin(), tickets_.end(),
                                   [&](const Ticket& t) { return t.guest == login && t.guestAddress == c.address; });
  // Carried only after its choose, from the address that chose.
  if (ticket == tickets_.end()) return CloseConn(c.fd);
  const auto link = links_.find(ticket->host);
  const int pairsHere = static_cast<int>(
      std::count_if(pairs_.begin(), pairs_.end(), [&](const auto& p) { return p.second->guestAddress == c.address; }));
  if (link == links_.end() || !link->second->relayed || pairsHere >= limits_.pairsPerAddress) {
    tickets_.erase(ticket);
    return CloseConn(c.fd);
  }
  auto p = std::make_unique<Pair>();
  p->id = nextPair_++;
  p->host = ticket->host;
  p->guest = login;
  p->guestAddress = c.address;
  p->secret = link->second->secret;
  p->budget = limits_.bytesPerSecond;
  p->budgetMs = p->lastByteMs = now;
  p->guestFd[kControlOffset] = c.fd;
  p->openedMs[kControlOffset] = now;
  tickets_.erase(ticket);
  c.kind = Conn::Kind::Guest;
  c.pair = p->id;
  const int64_t id = p->id;
  pairs_[id] = std::move(p);
  if (log)
    log("relay: pair " + std::to_string(id) + " login=" + login + " at " + c.address +
        " to login=" + pairs_.at(id)->host);
  const auto linkConn = conns_.find(link->second->fd);
  if (linkConn != conns_.end())
    Send(*linkConn->second,
         "OPEN " + std::to_string(id) + " " + std::to_string(kControlOffset) + " " + c.address + "\n");
  Arm(c);  // its invitation waits in head for the host's connection
}

void Relay::GuestMatchPort(Conn& c) {
  // The pair from this address that was answered last and lacks this port; the answers
  // of pairs from one address take turns (see Carry), so there is one such pair.
  Pair* pick = nullptr;
  for (auto& [id, p] : pairs_) {
    if (p->guestAddress != c.address || !p->answered || p->closing || p->guestFd[static_cast<std::size_t>(c.port)] >= 0)
      continue;
    if (!pick || p->answeredMs > pick->answeredMs) pick = p.get();
  }
  const auto link = pick ? links_.find(pick->host) : links_.end();
  if (!pick || link == links_.end()) return CloseConn(c.fd);
  const int64_t now = NowMs();
  c.kind = Conn::Kind::Guest;
  c.pair = pick->id;
  pick->guestFd[static_cast<std::size_t>(c.port)] = c.fd;
  pick->openedMs[static_cast<std::size_t>(c.port)] = now;
  const auto linkConn = conns_.find(link->second->fd);
  if (linkConn != conns_.end())
    Send(*linkConn->second, "OPEN " + std::to_string(pick->id) + " " + std::to_string(c.port) + " " + c.address + "\n");
  Arm(c);
}

void Relay::HostData(Conn& c, int64_t pairId, int port, const std::string& secret) {
  const auto it = pairs_.find(pairId);
  if (it == pairs_.end() || port < 0 || port >= kRelayPorts) return CloseConn(c.fd);
  Pair& p = *it->second;
  const auto k = static_cast<std::size_t>(port);
  if (p.closing || secret != p.secret || p.guestFd[k] < 0 || p.hostFd[k] >= 0) return CloseConn(c.fd);
  c.kind = Conn::Kind::Host;
  c.pair = pairId;
  c.port = port;
  p.hostFd[k] = c.fd;
  Conn& guest = *conns_.at(p.guestFd[k]);
  if (!guest.head.empty()) {
    const std::string held = std::move(guest.head);
    guest.head.clear();
    Send(c, held);
  }
  if (!c.head.empty()) {
    const std::string early = std::move(c.head);
    c.head.clear();
    Send(guest, early);
  }
  Arm(c);
  Arm(guest);
}

void Relay::Carry(Conn& c) {
  const auto it = pairs_.find(c.pair);
  if (it == pairs_.end()) return CloseConn(c.fd);
  Pair& p = *it->second;
  const int64_t now = NowMs();
  const bool firstAnswer = c.kind == Conn::Kind::Host && c.port == kControlOffset && !p.answered && !p.closing;
  if (firstAnswer && AnswerWaits(c, p, now)) return Arm(c);
  p.Refill(now, limits_.bytesPerSecond);
  Conn* other = Across(p, c);
  const auto room = static_cast<double>(kHeldBytes - std::min(Waiting(c, other), kHeldBytes));
  const auto max = static_cast<std::size_t>(std::min({p.budget, room, static_cast<double>(kReadBytes)}));
  if (max == 0 && !p.closing) return Arm(c);
  char buffer[kReadBytes];
  const ssize_t n = ::read(c.fd, buffer, p.closing ? sizeof buffer : max);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    c.eof = true;
    ClosePair(p);
    if (const auto still = conns_.find(c.fd); still != conns_.end()) Arm(*still->second);
    return;
  }
  p.budget -= static_cast<double>(n);
  p.lastByteMs = now;
  if (other) Send(*other, std::string(buffer, static_cast<std::size_t>(n)));
  else c.head.append(buffer, static_cast<std::size_t>(n));
  Arm(c);
}

bool Relay::AnswerWaits(Conn& c, Pair& p, int64_t now) {
  // The host's answer lets its guest connect the match ports. Two guests behind one
  // address are told apart by taking turns: an answer waits while another pair from
  // that address is still connecting its ports.
  for (const auto& [id, q] : pairs_) {
    if (id == p.id || q->guestAddress != p.guestAddress || !q->answered || q->closing) continue;
    if (!Incomplete(*q) || now - q->answeredMs >= kAnswerTurnMs) continue;
    if (!c.held && log) log("relay: pair " + std::to_string(p.id) + " answered, waits for pair " + std::to_string(id));
    c.held = true;
    return true;
  }
  c.held = false;
  p.answered = true;
  p.answeredMs = now;
  return false;
}

void Relay::ClosePair(Pair& p) {
  if (p.closing) return;
  p.closing = true;
  p.closingMs = NowMs();
  // What either game sent before the close still goes: the last messages of a match
  // (full time, a quit) travel on other connections than the one that closed first.
  for (std::size_t k = 0; k < kRelayPorts; ++k) {
    Drain(p.guestFd[k], p.hostFd[k]);
    Drain(p.hostFd[k], p.guestFd[k]);
  }
  for (const int fd : p.Fds())
    if (conns_.count(fd)) OnWritable(fd);
}

void Relay::Drain(int fromFd, int toFd) {
  const auto from = conns_.find(fromFd);
  if (from == conns_.end() || from->second->eof) return;
  const auto to = conns_.find(toFd);
  char buffer[kReadBytes];
  ssize_t n = 0;
  while ((n = ::read(fromFd, buffer, sizeof buffer)) > 0) {
    if (to != conns_.end()) to->second->out.append(buffer, static_cast<std::size_t>(n));
  }
  if (n == 0) from->second->eof = true;
}

void Relay::CloseConn(int fd) {
  const auto it = conns_.find(fd);
  if (it == conns_.end()) return;
  std::unique_ptr<Conn> c = std::move(it->second);
  conns_.erase(it);
  (void)::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  if (c->counted && --perAddress_[c->address] <= 0) perAddress_.erase(c->address);
  if (c->kind == Conn::Kind::Link) {
    const auto link = links_.find(c->login);
    if (link != links_.end() && link->second->fd == fd) {
      if (link->second->probeFd >= 0) CloseConn(link->second->probeFd);
      links_.erase(link);
    }
  } else if (c->kind == Conn::Kind::Probe) {
    const auto link = links_.find(c->login);
    if (link != links_.end() && link->second->probeFd == fd) link->second->probeFd = -1;
  } else if (c->Carried()) {
    const auto p = pairs_.find(c->pair);
    if (p != pairs_.end()) {
      auto& slot =
          (c->kind == Conn::Kind::Guest ? p->second->guestFd : p->second->hostFd)[static_cast<std::size_t>(c->port)];
      if (slot == fd) slot = -1;
      ClosePair(*p->second);
    }
  }
}

}  // namespace service
