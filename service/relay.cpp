// The relay's thread: listening, each new connection's first bytes, the hosts' links and
// the probe that decides whether a host needs the relay at all.
#include "service/relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/rand.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "common/net/live_link.h"
#include "service/relay_parts.h"
#include "service/requests.h"

namespace service {

namespace {

// bytes may be at most 32, the size of raw, and each gives two digits. Empty text means the random
// source failed, and OnWait then returns empty text too.
std::string RandomHex(int bytes) {
  unsigned char raw[32] = {};
  if (RAND_bytes(raw, bytes) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    out += kHex[raw[i] >> 4];
    out += kHex[raw[i] & 15];
  }
  return out;
}

// GuestControl compares this text with the address a ticket was given by For, so both must be
// spelled the same way. A family other than the two leaves text empty.
std::string SocketAddress(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
  else if (a.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
  return PeerAddress(text);
}

// A listening socket on host:port; "::" takes IPv4 and IPv6 alike.
int ListenOn(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV | AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1, off = 0;
  bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
  if (ok && found->ai_family == AF_INET6) ok = ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0;
  ok = ok && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 256) == 0;
  ::freeaddrinfo(found);
  if (!ok && fd >= 0) ::close(fd);
  return ok ? fd : -1;
}

// A non-blocking connect to address:port; -1 when it failed at once.
int ConnectTo(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return -1;
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // EINPROGRESS is the usual result on a non-blocking socket. How the connect ended shows when the
  // socket becomes writable, and ConnectFinished reads it then.
  const bool ok = fd >= 0 && (::connect(fd, found->ai_addr, found->ai_addrlen) == 0 || errno == EINPROGRESS);
  ::freeaddrinfo(found);
  if (!ok && fd >= 0) ::close(fd);
  return ok ? fd : -1;
}

}  // namespace

Relay::Relay() = default;
Relay::~Relay() { Stop(); }

int64_t Relay::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Relay::Start(const std::string& host, int portBase, const std::string& publicAddress, const RelayLimits& limits,
                  std::string& error) {
  portBase_ = portBase;
  publicAddress_ = publicAddress;
  limits_ = limits;
  // Half the open-file limit at most: the web front needs its share.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &files);
    (void)::getrlimit(RLIMIT_NOFILE, &files);
  }
  // With a limit of 1024 open files, the default of 4096 connections drops to 512.
  if (files.rlim_cur > 0 && files.rlim_cur / 2 < static_cast<rlim_t>(limits_.connections))
    limits_.connections = static_cast<int>(files.rlim_cur / 2);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wake_;
  if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake) != 0) {
    error = "cannot make its event loop";
    return false;
  }
  for (int k = 0; k < kRelayPorts; ++k) {
    const int fd = ListenOn(host, portBase + k);
    if (fd < 0) {
      error = "cannot listen on port " + std::to_string(portBase + k) + ": " + std::strerror(errno);
      Stop();
      return false;
    }
    // Pushed in port order, so the index is the port offset that Loop passes to Accept. The thread
    // starts after this loop because it indexes all kRelayPorts entries.
    listeners_.push_back(fd);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    (void)::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
  }
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void Relay::Stop() {
  // Set before the wake-up is written, so the loop finds it true when epoll_wait returns. The
  // thread is joined before any descriptor is closed, because it works on them until it ends.
  stop_ = true;
  if (wake_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  for (auto& [fd, c] : conns_) ::close(fd);
  conns_.clear();
  for (int fd : listeners_) ::close(fd);
  listeners_.clear();
  if (wake_ >= 0) ::close(wake_);
  if (epoll_ >= 0) ::close(epoll_);
  wake_ = epoll_ = -1;
}

std::string Relay::OnWait(const std::string& login, const std::string& address) {
  std::lock_guard lock(mutex_);
  const std::string token = RandomHex(16);
  if (token.empty()) return {};
  // A new wait replaces the login's earlier token, so a game can register with its latest one
  // alone. The address is kept as the probe's target.
  tokens_[login] = Token{token, address, NowMs()};
  // Appended piece by piece: GCC 12 warns falsely of an overlap in "|" + std::string.
  std::string reply = "|";
  reply += std::to_string(portBase_ + kControlOffset);
  reply += '|';
  reply += token;
  return reply;
}

std::optional<std::string> Relay::For(const std::string& guest, const std::string& guestAddress,
                                      const std::string& host, const std::string& reached) {
  std::lock_guard lock(mutex_);
  const auto it = links_.find(host);
  // A host whose probe is still undecided is not relayed yet and gives nullopt too, as does one
  // without a link.
  if (it == links_.end() || !it->second->relayed) return std::nullopt;
  const int64_t now = NowMs();
  std::erase_if(tickets_, [&](const Ticket& t) { return now - t.atMs > kTicketMs || t.guest == guest; });
  tickets_.push_back(Ticket{guest, guestAddress, host, now});
  // Where the guest reached the service, it reaches the relay: same machine, same family.
  return publicAddress_.empty() ? reached : publicAddress_;
}

void Relay::Loop() {
  epoll_event events[64];
  while (!stop_) {
    // The 100 ms limit lets Tick run when no traffic comes. The lock is taken after the wait, so
    // OnWait and For can get in while the thread sleeps. The handlers below run with mutex_ held
    // and must not lock it again.
    const int n = ::epoll_wait(epoll_, events, 64, 100);
    std::lock_guard lock(mutex_);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_) continue;
      bool listener = false;
      for (int k = 0; k < kRelayPorts; ++k)
        if (listeners_[static_cast<std::size_t>(k)] == fd) {
          Accept(fd, k);
          listener = true;
        }
      if (listener) continue;
      // An error or hang-up goes to both handlers, and each looks fd up again, since the first may
      // have closed it.
      if (events[i].events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) OnWritable(fd);
      if (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) OnReadable(fd);
    }
    Tick();
  }
}

void Relay::Accept(int listenFd, int port) {
  for (;;) {
    sockaddr_storage from{};
    socklen_t n = sizeof from;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&from), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // The queue is emptied in one go, and the usual end is EAGAIN. A refused connection uses
    // continue, not return, so callers behind it are still taken.
    if (fd < 0) return;
    const std::string address = SocketAddress(from);
    if (static_cast<int>(conns_.size()) >= limits_.connections ||
        perAddress_[address] >= limits_.connectionsPerAddress) {
      ::close(fd);
      continue;
    }
    const int on = 1;
    (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A player's path that dies ends his pair within seconds, not after the kernel's
    // quarter of an hour of retransmissions.
    if (!livelink::KeepLinkAlive(fd) && log) log("relay: keep-alive times refused on a connection from " + address);
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->port = port;
    c->address = address;
    c->openedMs = NowMs();
    // Tells CloseConn to lower perAddress_ again. Command does not set it on its probe, which was
    // never added there.
    c->counted = true;
    ++perAddress_[address];
    Conn& conn = *c;
    conns_[fd] = std::move(c);
    epoll_event e{};
    e.data.fd = fd;
    (void)::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    // A guest's match port says nothing first: it belongs to the pair whose turn it is.
    if (port != kControlOffset) GuestMatchPort(conn);
    else Arm(conn);
  }
}

// A connection on the control port: a guest's invitation ("!login|...") or a line of a host's game.
void Relay::FirstBytes(Conn& c) {
  // Returning with head and kind unchanged means more bytes are needed; OnReadable calls this
  // again as long as either changes.
  if (c.head.empty()) return;
  if (c.head[0] == '!') {
    // For "!abcd|" bar is 5 and the login is the four characters before it. Head is not cut, since
    // HostData later sends the whole invitation to the host's game. "!", six characters and "|"
    // make eight bytes, so a longer head without a bar cannot become valid.
    const auto bar = c.head.find('|');
    if (bar != std::string::npos) GuestControl(c, c.head.substr(1, bar - 1));
    else if (c.head.size() > 8) CloseConn(c.fd);  // a login has at most six characters
    return;
  }
  const auto end = c.head.find('\n');
  if (end == std::string::npos) {
    if (c.head.size() > 200) CloseConn(c.fd);
    return;
  }
  const std::string line = c.head.substr(0, end);
  // Cut before the call, because Command may close and destroy c. Bytes after a DATA line stay in
  // head, and HostData passes them to the guest.
  c.head.erase(0, end + 1);
  Command(c, line);
}

void Relay::Command(Conn& c, const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  const int64_t now = NowMs();
  if (c.kind == Conn::Kind::Link) {
    auto it = links_.find(c.login);
    if (it == links_.end() || it->second->fd != c.fd) return CloseConn(c.fd);
    Link& link = *it->second;
    link.lastSeenMs = now;
    std::string nonce;
    // The nonce shows that the probe reached this very game and not some other listener at the
    // same address.
    if (word == "SEEN" && (in >> nonce) && !link.relayed && !link.nonce.empty() && nonce == link.nonce)
      ProbeDone(link, true);
    return;
  }
  if (c.kind != Conn::Kind::Unknown) return CloseConn(c.fd);
  if (word == "HOST") {
    std::string login, token;
    // A missing or unreadable port leaves 0 and one too large for int becomes its maximum, so the
    // range check below refuses both.
    int controlPort = 0;
    in >> login >> token >> controlPort;
    const auto t = tokens_.find(login);
    if (t == tokens_.end() || t->second.token != token || now - t->second.atMs > kTokenMs || controlPort <= 0 ||
        controlPort > 65535)
      return CloseConn(c.fd);
    const std::string waitAddress = t->second.address;
    tokens_.erase(t);
    // CloseConn also ends the old link's probe and removes its entry, so this must come before the
    // new link is stored under the same login.
    if (auto old = links_.find(login); old != links_.end()) CloseConn(old->second->fd);
    auto link = std::make_unique<Link>();
    link->fd = c.fd;
    link->login = login;
    link->secret = RandomHex(16);
    link->waitAddress = waitAddress;
    link->controlPort = controlPort;
    link->lastSeenMs = now;
    link->nonce = RandomHex(8);
    link->probeMs = now;
    c.kind = Conn::Kind::Link;
    c.login = login;
    // The probe: the game's control port at the address its wait came from.
    link->probeFd = ConnectTo(waitAddress, controlPort);
    Link& l = *link;
    links_[login] = std::move(link);
    if (l.probeFd < 0) return ProbeDone(l, false);
    auto p = std::make_unique<Conn>();
    p->fd = l.probeFd;
    p->kind = Conn::Kind::Probe;
    p->login = login;
    p->address = waitAddress;
    p->openedMs = now;
    // Makes Arm wait for writability; ConnectFinished clears it, and Flush then sends the line
    // queued in out. The game repeats the nonce in SEEN over its link.
    p->connecting = true;
    p->out = "?" + l.nonce + "\n";
    Conn& probe = *p;
    conns_[p->fd] = std::move(p);
    epoll_event e{};
    e.data.fd = probe.fd;
    (void)::epoll_ctl(epoll_, EPOLL_CTL_ADD, probe.fd, &e);
    Arm(probe);
    return;
  }
  if (word == "DATA") {
    int64_t pair = 0;
    int port = -1;
    std::string secret;
    in >> pair >> port >> secret;
    return HostData(c, pair, port, secret);
  }
  CloseConn(c.fd);
}

void Relay::ProbeDone(Link& link, bool reached) {
  if (link.probeFd >= 0) CloseConn(link.probeFd);
  link.probeFd = -1;
  // An empty nonce makes Command ignore a later SEEN on this link.
  link.nonce.clear();
  auto it = conns_.find(link.fd);
  if (it == conns_.end()) return;
  if (log)
    log("relay: login=" + link.login + (reached ? " reached directly" : " relayed, not reached") + " at " +
        link.waitAddress + ":" + std::to_string(link.controlPort));
  if (reached) {
    // Reached directly: guests go straight to the game, the link has nothing to do.
    it->second->eof = true;  // closed once the verdict is written
    // Emptied before Send, which can write at once and close the connection: CloseConn would
    // otherwise find the link by this name and destroy it while it is in use here.
    it->second->login.clear();
    Send(*it->second, "DIRECT\n");
    const std::string login = link.login;
    links_.erase(login);
    return;
  }
  // Set before Send, since a failed write closes the connection and destroys link. From here on
  // For gives out tickets for this host.
  link.relayed = true;
  Send(*it->second, "RELAY " + link.secret + "\n");
}

}  // namespace service
