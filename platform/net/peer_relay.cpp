// The relay dial-out of a waiting game: a link to the service's relay while nobody can
// reach this game, a connection dialled out for each one a guest makes to the relay,
// and the service's probe kept away from the game.
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/net/peer_relay.h"

namespace platform {
namespace {

constexpr int kControlOffset = 7;
constexpr int kKeepAliveMs = 60'000;  // the relay drops a link silent for 150 s
constexpr qsizetype kLineMax = 200;

struct Waiting {
  QPointer<QTcpSocket> socket;
  std::string shown;
};

enum class Phase { None, Dialing, Probing, Relayed, Direct };

struct State {
  std::map<uint16_t, PeerSocket*> listeners;  // by port
  std::map<const PeerSocket*, std::deque<Waiting>> waiting;
  Phase phase = Phase::None;
  QPointer<QTcpSocket> link;
  QString host;
  uint16_t relayPort = 0;
  uint16_t portBase = 0;
  std::string secret;
  QByteArray lines;
  std::unique_ptr<QTimer> keepAlive;
  std::vector<QPointer<QTcpSocket>> screened;  // control-port connections not yet looked at
};

State& S() {
  static State state;
  return state;
}

PeerSocket* Listener(uint16_t port) {
  const auto it = S().listeners.find(port);
  return it == S().listeners.end() ? nullptr : it->second;
}

void Forsake(QTcpSocket* socket) {
  if (!socket) return;
  socket->disconnect();
  socket->abort();
  socket->deleteLater();
}

// The socket waits on server to be taken, as a connection accepted there would.
void Offer(PeerSocket* server, QTcpSocket* socket, const std::string& shown) {
  if (!server) return Forsake(socket);
  socket->disconnect();
  // One that goes before the game takes it was never there for the game.
  QObject::connect(socket, &QTcpSocket::disconnected, socket, [server, socket] {
    auto& queue = S().waiting[server];
    std::erase_if(queue, [socket](const Waiting& w) { return w.socket == socket; });
    socket->deleteLater();
  });
  S().waiting[server].push_back(Waiting{socket, shown});
  PeerAnnounceAccept(server);
}

// The link is gone: what was held back goes to the game, but a probe.
void EndScreening() {
  PeerSocket* control = Listener(static_cast<uint16_t>(S().portBase + kControlOffset));
  std::vector<QPointer<QTcpSocket>> held;
  held.swap(S().screened);
  for (const auto& socket : held) {
    if (!socket) continue;
    if (socket->peek(1) == "?") Forsake(socket);
    else Offer(control, socket, {});
  }
}

void LookAt(QTcpSocket* socket);

void DropLink() {
  if (S().link) Forsake(S().link);
  S().link = nullptr;
  S().keepAlive.reset();
  S().lines.clear();
  EndScreening();
}

void SendLine(const std::string& line) {
  if (S().link) S().link->write((line + "\n").c_str());
}

// A guest connected the relay's port: this game dials the matching connection.
void DialFor(const std::string& pair, int port, const std::string& address) {
  PeerSocket* server = Listener(static_cast<uint16_t>(S().portBase + port));
  if (!server || port < 0 || port > kControlOffset) return;
  auto* socket = new QTcpSocket;
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  const std::string header = "DATA " + pair + " " + std::to_string(port) + " " + S().secret + "\n";
  QObject::connect(socket, &QTcpSocket::connected, socket, [socket, header, port, address] {
    PeerKeepAlive(socket);
    socket->write(header.c_str());
    Offer(Listener(static_cast<uint16_t>(S().portBase + port)), socket, address);
  });
  QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket] { Forsake(socket); });
  socket->connectToHost(S().host, S().relayPort);
}

void OnLine(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word == "DIRECT") {
    // The service reaches this game itself: guests come straight here.
    S().phase = Phase::Direct;
    DropLink();
  } else if (word == "RELAY" && (in >> S().secret)) {
    S().phase = Phase::Relayed;
    S().keepAlive = std::make_unique<QTimer>();
    S().keepAlive->setInterval(kKeepAliveMs);
    QObject::connect(S().keepAlive.get(), &QTimer::timeout, [] { SendLine("."); });
    S().keepAlive->start();
  } else if (word == "OPEN" && S().phase == Phase::Relayed) {
    std::string pair, address;
    int port = -1;
    if (in >> pair >> port >> address) DialFor(pair, port, address);
  }
}

void OnLinkBytes() {
  if (!S().link) return;
  S().lines += S().link->readAll();
  for (qsizetype end = S().lines.indexOf('\n'); end >= 0; end = S().lines.indexOf('\n')) {
    const std::string line = S().lines.left(end).toStdString();
    S().lines.remove(0, end + 1);
    OnLine(line);
    if (!S().link) return;
  }
  if (S().lines.size() > kLineMax) DropLink();
}

// A control-port connection while the link is up: "?nonce" is the service's probe, anything else a guest's.
void LookAt(QTcpSocket* socket) {
  const QByteArray first = socket->peek(1);
  if (first.isEmpty()) return;
  auto& screened = S().screened;
  if (first[0] != '?') {
    std::erase_if(screened, [socket](const QPointer<QTcpSocket>& s) { return s == socket; });
    Offer(Listener(static_cast<uint16_t>(S().portBase + kControlOffset)), socket, {});
    return;
  }
  const QByteArray bytes = socket->peek(kLineMax);
  const qsizetype end = bytes.indexOf('\n');
  if (end < 0 && bytes.size() < kLineMax) return;
  if (end > 1) SendLine("SEEN " + bytes.mid(1, end - 1).toStdString());
  std::erase_if(screened, [socket](const QPointer<QTcpSocket>& s) { return s == socket; });
  Forsake(socket);
}

}  // namespace

namespace relay {

void Listening(PeerSocket* server, QTcpServer*, uint16_t port) { S().listeners[port] = server; }

void Forget(PeerSocket* server) {
  auto& s = S();
  for (auto it = s.listeners.begin(); it != s.listeners.end();)
    it = it->second == server ? s.listeners.erase(it) : std::next(it);
  if (auto it = s.waiting.find(server); it != s.waiting.end()) {
    for (const Waiting& w : it->second) Forsake(w.socket);
    s.waiting.erase(it);
  }
  // Partner play is over: the next one starts without a link and without a verdict.
  if (s.listeners.empty()) {
    DropLink();
    s.phase = Phase::None;
  }
}

bool Screen(PeerSocket* server, QTcpServer* qserver) {
  // From the first line on the link (the probe follows it) while the link lasts: a probe
  // that comes late must not reach the game either.
  if (S().phase != Phase::Probing && S().phase != Phase::Relayed) return false;
  if (Listener(static_cast<uint16_t>(S().portBase + kControlOffset)) != server) return false;
  while (QTcpSocket* socket = qserver->nextPendingConnection()) {
    socket->setParent(nullptr);
    S().screened.emplace_back(socket);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { LookAt(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket] {
      std::erase_if(S().screened, [socket](const QPointer<QTcpSocket>& s) { return s == socket; });
      socket->deleteLater();
    });
  }
  return true;
}

bool HasPending(const PeerSocket* server) {
  const auto it = S().waiting.find(server);
  return it != S().waiting.end() && !it->second.empty();
}

QTcpSocket* Take(PeerSocket* server, std::string& shownAddress) {
  const auto it = S().waiting.find(server);
  while (it != S().waiting.end() && !it->second.empty()) {
    Waiting w = it->second.front();
    it->second.pop_front();
    if (!w.socket) continue;
    w.socket->disconnect();
    shownAddress = w.shown;
    return w.socket;
  }
  return nullptr;
}

}  // namespace relay

void PeerRelayOffer(const std::string& serviceUrl, std::string_view offer, const std::string& login,
                    uint16_t portBase) {
  auto& s = S();
  if (s.phase != Phase::None) return;
  // "0|port|token" from a service with a relay; anything else: nothing to do.
  const std::string text(offer);
  const auto bar1 = text.find('|');
  const auto bar2 = bar1 == std::string::npos ? std::string::npos : text.find('|', bar1 + 1);
  if (text.empty() || text[0] != '0' || bar2 == std::string::npos) return;
  bool ok = false;
  const int port = QString::fromStdString(text.substr(bar1 + 1, bar2 - bar1 - 1)).toInt(&ok);
  const std::string token = text.substr(bar2 + 1);
  const QString host = QUrl(QString::fromStdString(serviceUrl)).host();
  if (!ok || port <= 0 || port > 65535 || token.empty() || token.size() > 64 ||
      token.find_first_of(" \r\n") != std::string::npos || host.isEmpty() || login.empty())
    return;
  if (!Listener(static_cast<uint16_t>(portBase + kControlOffset))) return;
  s.phase = Phase::Dialing;
  s.host = host;
  s.relayPort = static_cast<uint16_t>(port);
  s.portBase = portBase;
  auto* link = new QTcpSocket;
  s.link = link;
  const std::string hello = "HOST " + login + " " + token + " " + std::to_string(portBase + kControlOffset);
  QObject::connect(link, &QTcpSocket::connected, link, [link, hello] {
    PeerKeepAlive(link);
    S().phase = Phase::Probing;
    SendLine(hello);
  });
  QObject::connect(link, &QTcpSocket::readyRead, link, [] { OnLinkBytes(); });
  // A lost link: the next wait offers again.
  const auto lost = [] {
    if (S().phase == Phase::Direct) return;
    S().phase = Phase::None;
    DropLink();
  };
  QObject::connect(link, &QTcpSocket::disconnected, link, lost);
  QObject::connect(link, &QTcpSocket::errorOccurred, link, lost);
  link->connectToHost(host, s.relayPort);
}

}  // namespace platform
