// The platform's peer sockets over in-memory connections (see fake_peer.h). The
// notifications keep the real layer's rules: one handler, an object freed inside its own
// notification goes when that returns, bytes left after a read are announced again, an
// accepted connection announces what arrived before it was taken, a connect always waits
// and a send waits when something is queued to happen meanwhile.
#include "tests/fuzz/partner/fake_peer.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/network_wait.h"
#include "platform/peer.h"

namespace fakepeer {
// One connection, with the outside on one end and a game socket on the other. It stays allocated
// after the game drops it, until Reset, so what was sent can still be read.
struct Conn {
  std::string remoteAddress;
  uint16_t port = 0;
  std::string inbox;  // from outside, not yet read by the game
  std::string sent;   // from the game
  bool open = true;
  bool failSends = false;
  // Null until the game accepts the connection, and again once the game drops it.
  platform::PeerSocket* local = nullptr;
};
}  // namespace fakepeer

namespace platform {

struct PeerSocket {
  int tag = 0;
  // Tells this socket from a later one that the allocator puts at the same address.
  uint64_t serial = 0;
  bool listening = false;
  uint16_t port = 0;
  std::deque<fakepeer::Conn*> pending;
  fakepeer::Conn* conn = nullptr;
  // How many handler calls and Busy guards are using the socket; PeerDestroy leaves the freeing to
  // the last of them.
  int notifying = 0;
  bool destroyed = false;
  bool readInNotify = false;
};

}  // namespace platform

namespace {

using fakepeer::Conn;
using platform::PeerEvent;
using platform::PeerSocket;

struct Posted {
  PeerSocket* socket;
  uint64_t serial;
  PeerEvent event;
};

// A notification storm that never settles is a finding of its own.
constexpr int kMaxDeliveriesPerServe = 100000;

platform::PeerHandler handler;
std::set<PeerSocket*> live;
uint64_t nextSerial = 1;
std::vector<std::unique_ptr<Conn>> conns;
std::deque<Posted> posted;
std::vector<std::function<void()>> waitQueue;
bool capturing = false;
bool refuseNextConnect = false;
Conn* outgoing[16] = {};  // by port offset from the lowest port listened on
uint16_t lowestPort = 0;
std::size_t longestSend = 0;

void Post(PeerSocket* s, PeerEvent e) { posted.push_back({s, s->serial, e}); }

// The set lookup comes first because the pointer may already be freed; the serial then rejects a
// new socket at an old address.
bool Alive(PeerSocket* s, uint64_t serial) { return live.count(s) && s->serial == serial && !s->destroyed; }

void Free(PeerSocket* s) {
  live.erase(s);
  delete s;
}

void Notify(PeerSocket* s, PeerEvent e) {
  if (!handler) return;
  ++s->notifying;
  // Notifications can nest on one socket, so the outer call's flag is set aside here and merged
  // back after the handler.
  const bool readBefore = s->readInNotify;
  s->readInNotify = false;
  handler(s, e);
  const bool read = e == PeerEvent::Receive && s->readInNotify;
  s->readInNotify = readBefore || s->readInNotify;
  if (--s->notifying == 0 && s->destroyed) {
    Free(s);
    return;
  }
  // With 10 bytes waiting and 4 read, the other 6 get a new Receive. A handler that read nothing
  // gets none, or it would be called forever.
  if (read && !s->destroyed && s->conn && !s->conn->inbox.empty()) Post(s, PeerEvent::Receive);
}

void Serve() {
  for (int delivered = 0; !posted.empty(); ++delivered) {
    if (delivered > kMaxDeliveriesPerServe) {
      std::fprintf(stderr, "peer notifications never settle\n");
      std::abort();
    }
    // Copied and popped before the handler runs, since the handler may post more events or enter
    // Serve again.
    const Posted p = posted.front();
    posted.pop_front();
    if (!Alive(p.socket, p.serial)) continue;
    // Two Says can queue two Receives while the first read takes all the bytes; the second is then
    // dropped.
    if (p.event == PeerEvent::Receive && (!p.socket->conn || p.socket->conn->inbox.empty())) continue;
    Notify(p.socket, p.event);
  }
}

// The queue is swapped out first, so a nested wait does not run the same actions twice and
// anything queued meanwhile is left for a later wait.
void RunWaitQueue() {
  std::vector<std::function<void()>> queued;
  queued.swap(waitQueue);
  for (auto& f : queued) f();
  Serve();
}

// Closes from the game's side. No Close is posted, as the game did this itself.
void DropConn(PeerSocket* s) {
  if (!s->conn) return;
  s->conn->local = nullptr;
  s->conn->open = false;
  s->conn = nullptr;
}

// Keeps a socket allocated while a connect or send waits, because a handler run in that wait may
// destroy it. The last guard or notification to finish frees it.
struct Busy {
  explicit Busy(PeerSocket* socket) : s(socket) { ++s->notifying; }
  ~Busy() {
    if (--s->notifying == 0 && s->destroyed) Free(s);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  PeerSocket* s;
};

Conn* NewConn(const std::string& address, uint16_t port) {
  conns.push_back(std::make_unique<Conn>());
  Conn* c = conns.back().get();
  c->remoteAddress = address;
  c->port = port;
  return c;
}

}  // namespace

namespace platform {

void PeerSetHandler(PeerHandler h) { handler = std::move(h); }

PeerSocket* PeerCreate(int tag) {
  auto* s = new PeerSocket;
  s->tag = tag;
  s->serial = nextSerial++;
  live.insert(s);
  return s;
}

int PeerTag(const PeerSocket* s) { return s ? s->tag : -1; }

bool PeerListen(PeerSocket* s, const std::string&, uint16_t port, int) {
  if (!s || s->listening) return false;
  s->listening = true;
  s->port = port;
  if (lowestPort == 0 || port < lowestPort) lowestPort = port;
  return true;
}

bool PeerHasPending(PeerSocket* s) { return s && s->listening && !s->pending.empty(); }

bool PeerAccept(PeerSocket* server, PeerSocket* into) {
  if (!server || !into || !server->listening || server->pending.empty()) return false;
  Conn* c = server->pending.front();
  server->pending.pop_front();
  DropConn(into);
  into->conn = c;
  c->local = into;
  // Say and Hangup post nothing while no socket holds the connection, so it is announced here,
  // bytes before the close so that they can still be read.
  if (!c->inbox.empty()) Post(into, PeerEvent::Receive);
  if (!c->open) Post(into, PeerEvent::Close);
  return true;
}

std::string PeerAddress(const PeerSocket* s) { return s && s->conn ? s->conn->remoteAddress : std::string(); }

bool PeerConnect(PeerSocket* s, const std::string& host, uint16_t port, const std::string&, int) {
  if (!s) return false;
  DropConn(s);
  Conn* c = NewConn(host, port);
  c->local = s;
  s->conn = c;
  // With 5000 as the lowest port listened on, a connect to 5003 goes in slot 3 and one to 5016 is
  // not recorded.
  if (lowestPort != 0 && port >= lowestPort && port - lowestPort < 16) outgoing[port - lowestPort] = c;
  const Busy busy(s);
  {
    NetworkWait wait;
    RunWaitQueue();
  }
  // A handler run during the wait may have destroyed, disconnected or reconnected this socket.
  if (s->destroyed || s->conn != c) return false;
  if (refuseNextConnect) {
    refuseNextConnect = false;
    DropConn(s);
    return false;
  }
  return true;
}

bool PeerSend(PeerSocket* s, std::string_view bytes) {
  if (!s || !s->conn || !s->conn->open) return false;
  if (bytes.size() > longestSend) longestSend = bytes.size();
  Conn* c = s->conn;
  const Busy busy(s);
  if (!waitQueue.empty()) {
    NetworkWait wait;
    RunWaitQueue();
  }
  if (s->destroyed || s->conn != c || !c->open) return false;
  if (c->failSends) {
    // Reset by the other end: the connection closes within the send.
    c->open = false;
    // Served before returning, so the game's handler hears the Close while its send is still on
    // the stack.
    Post(s, PeerEvent::Close);
    NetworkWait wait;
    Serve();
    return false;
  }
  // The limit is checked before appending, so the last send kept may run past 65536; later ones
  // are dropped but still succeed.
  if (c->sent.size() < 65536) c->sent.append(bytes);
  return true;
}

int64_t PeerRead(PeerSocket* s, char* buffer, std::size_t max) {
  if (!s || !s->conn) return -1;
  std::string& in = s->conn->inbox;
  const std::size_t n = std::min(max, in.size());
  in.copy(buffer, n);
  in.erase(0, n);
  // A read that finds nothing counts too. Bytes that came before a hangup stay readable, as open
  // is not checked here.
  s->readInNotify = true;
  return static_cast<int64_t>(n);
}

void PeerDisconnect(PeerSocket* s) {
  if (s) DropConn(s);
}

void PeerDestroy(PeerSocket* s) {
  if (!s) return;
  if (!live.count(s) || s->destroyed) {
    std::fprintf(stderr, "a peer socket destroyed twice\n");
    std::abort();
  }
  DropConn(s);
  // Connections dialled but never accepted are closed with their listener.
  for (Conn* c : s->pending) c->open = false;
  s->pending.clear();
  s->listening = false;
  s->destroyed = true;
  if (s->notifying == 0) Free(s);
}

void PeerServeEvents(int) { Serve(); }

// The fuzzed game is always reachable: no service relay here.
void PeerRelayOffer(const std::string&, std::string_view, const std::string&, uint16_t) {}

}  // namespace platform

namespace fakepeer {

// Sockets, the handler and the lowest port are kept. Sockets must have let go of their connections
// before this, since the connections are freed here.
void Reset() {
  posted.clear();
  waitQueue.clear();
  capturing = false;
  refuseNextConnect = false;
  for (Conn*& c : outgoing) c = nullptr;
  conns.clear();
  longestSend = 0;
}

// Leaves out sockets already destroyed but still held by a running notification or guard.
int LiveSockets() {
  int n = 0;
  for (const PeerSocket* s : live)
    if (!s->destroyed) ++n;
  return n;
}

Conn* Dial(const std::string& address, uint16_t port) {
  PeerSocket* listener = nullptr;
  for (PeerSocket* s : live)
    if (s->listening && !s->destroyed && s->port == port) listener = s;
  if (!listener) return nullptr;
  Conn* c = NewConn(address, port);
  if (capturing) {
    capturing = false;
    // The connection exists from now on; it reaches the listener inside the next wait.
    waitQueue.push_back([c, port] {
      // The listener is looked up again, since the one found at the dial may be gone by the time
      // the wait runs; with none left the connection closes.
      for (PeerSocket* s : live)
        if (s->listening && !s->destroyed && s->port == port) {
          s->pending.push_back(c);
          Post(s, PeerEvent::Accept);
          return;
        }
      c->open = false;
    });
    return c;
  }
  listener->pending.push_back(c);
  Post(listener, PeerEvent::Accept);
  return c;
}

void Say(Conn* c, std::string_view bytes) {
  if (!c) return;
  if (capturing) {
    capturing = false;
    // The bytes are copied because the caller's view may not last until the wait.
    waitQueue.push_back([c, text = std::string(bytes)] { Say(c, text); });
    return;
  }
  if (!c->open) return;
  c->inbox.append(bytes);
  if (c->local) Post(c->local, PeerEvent::Receive);
}

void Hangup(Conn* c) {
  if (!c) return;
  if (capturing) {
    capturing = false;
    waitQueue.push_back([c] { Hangup(c); });
    return;
  }
  if (!c->open) return;
  c->open = false;
  if (c->local) Post(c->local, PeerEvent::Close);
}

Conn* Outgoing(uint16_t port) {
  if (lowestPort == 0 || port < lowestPort || port - lowestPort >= 16) return nullptr;
  return outgoing[port - lowestPort];
}

const std::string& Sent(const Conn* c) { return c->sent; }
bool Open(const Conn* c) { return c && c->open; }
void FailSends(Conn* c) {
  if (c) c->failSends = true;
}
void RefuseNextConnect() { refuseNextConnect = true; }
void DuringNextWait(bool on) { capturing = on; }
std::size_t LongestSend() { return longestSend; }

}  // namespace fakepeer
