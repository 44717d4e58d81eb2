// The peer sockets on Qt Network. The driver has no application object: one is made
// on first use, so that Qt's socket notifiers have an event loop to run on.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

#include "common/net/live_link.h"
#include "platform/net/peer_relay.h"
#include "platform/network_wait.h"
#include "platform/peer.h"

namespace platform {

struct PeerSocket {
  int tag = 0;
  QPointer<QTcpServer> server;
  QPointer<QTcpSocket> socket;
  int notifying = 0;          // notifications and waits of this object now running
  bool destroyed = false;     // freed when the last of them returns
  bool readInNotify = false;  // the handler read during the running notification
  std::string shownAddress;   // a relayed connection's: the guest's address as the relay saw it
};

namespace {

// A peer sends a few bytes a message; reading stops there until the game takes them.
constexpr qint64 kReadBufferBytes = 16384;

PeerHandler handler;

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "kickvox";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

void Notify(PeerSocket* s, PeerEvent e);

// Qt does not signal readyRead again while its handler runs (a blocking connect or send
// inside it): what arrived meanwhile waits in the buffer. After a notification that read,
// whatever is left is announced again, as a socket whose read left data would.
void NotifyAgainIfLeft(PeerSocket* s) {
  QTcpSocket* socket = s->socket;
  if (!socket || socket->bytesAvailable() == 0) return;
  QMetaObject::invokeMethod(
      socket,
      [s, socket] {
        if (s->socket == socket && socket->bytesAvailable() > 0) Notify(s, PeerEvent::Receive);
      },
      Qt::QueuedConnection);
}

void Notify(PeerSocket* s, PeerEvent e) {
  if (!handler || s->destroyed) return;
  ++s->notifying;
  const bool readBefore = s->readInNotify;  // an outer notification's, kept for it
  s->readInNotify = false;
  handler(s, e);
  const bool read = e == PeerEvent::Receive && s->readInNotify;
  s->readInNotify = readBefore || s->readInNotify;
  if (--s->notifying == 0 && s->destroyed) {
    delete s;
    return;
  }
  if (read && !s->destroyed) NotifyAgainIfLeft(s);
}

// A Qt object may be inside its own signal: then it goes when the loop is back.
void Dispose(PeerSocket* s, QObject* object) {
  object->disconnect();
  if (s->notifying > 0) object->deleteLater();
  else delete object;
}

void DropSocket(PeerSocket* s) {
  s->shownAddress.clear();
  if (!s->socket) return;
  QTcpSocket* old = s->socket;
  s->socket = nullptr;
  old->disconnect();  // abort() signals disconnected at once: our own close is no notification
  // Calls queued on the old socket name this object, which may be freed before they run.
  QCoreApplication::removePostedEvents(old, QEvent::MetaCall);
  old->abort();
  Dispose(s, old);
}

void Watch(PeerSocket* s, QTcpSocket* socket) {
  s->socket = socket;
  socket->setReadBufferSize(kReadBufferBytes);
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [s] { Notify(s, PeerEvent::Receive); });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, [s] { Notify(s, PeerEvent::Close); });
  // An accepted connection may hold data that arrived before anyone watched it.
  QMetaObject::invokeMethod(
      socket,
      [s, socket] {
        if (s->socket == socket && socket->bytesAvailable() > 0) Notify(s, PeerEvent::Receive);
      },
      Qt::QueuedConnection);
}

// Keeps an object through a wait whose notifications may close the link: it is freed
// when the wait is over.
struct Busy {
  explicit Busy(PeerSocket* socket) : s(socket) { ++s->notifying; }
  ~Busy() {
    if (--s->notifying == 0 && s->destroyed) delete s;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  PeerSocket* s;
};

// Runs the event loop until done() or the deadline; false on the deadline.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs) {
  NetworkWait wait;
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) return false;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::min<qint64>(left, 20)), &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace

void PeerSetHandler(PeerHandler h) { handler = std::move(h); }

void PeerAnnounceAccept(PeerSocket* s) { Notify(s, PeerEvent::Accept); }

void PeerKeepAlive(QTcpSocket* socket) {
  const auto fd = socket ? socket->socketDescriptor() : -1;
  if (fd >= 0 && !livelink::KeepLinkAlive(static_cast<int>(fd)))
    qWarning("kickvox: the keep-alive times of a peer connection were refused");
}

PeerSocket* PeerCreate(int tag) {
  EnsureApplication();
  auto* s = new PeerSocket;
  s->tag = tag;
  return s;
}

int PeerTag(const PeerSocket* s) { return s ? s->tag : -1; }

bool PeerListen(PeerSocket* s, const std::string& address, uint16_t port, int backlog) {
  if (!s || s->server) return false;
  QHostAddress host;
  if (!host.setAddress(QString::fromStdString(address))) return false;
  if (host == QHostAddress::AnyIPv6) host = QHostAddress::Any;  // "::" takes IPv4 partners too
  auto* server = new QTcpServer;
  server->setListenBacklogSize(backlog);
  server->setMaxPendingConnections(backlog);
  if (!server->listen(host, port)) {
    delete server;
    return false;
  }
  s->server = server;
  relay::Listening(s, server, port);
  QObject::connect(server, &QTcpServer::newConnection, server, [s, server] {
    if (!relay::Screen(s, server)) Notify(s, PeerEvent::Accept);
  });
  return true;
}

bool PeerHasPending(PeerSocket* s) {
  return s && s->server && (s->server->hasPendingConnections() || relay::HasPending(s));
}

bool PeerAccept(PeerSocket* server, PeerSocket* into) {
  if (!server || !into || !server->server) return false;
  std::string shown;
  QTcpSocket* socket = server->server->nextPendingConnection();
  if (!socket) socket = relay::Take(server, shown);
  if (!socket) return false;
  socket->setParent(nullptr);
  DropSocket(into);
  // Every socket taken here, the relay's too: those of the control port held back for the
  // probe were accepted without their times.
  PeerKeepAlive(socket);
  Watch(into, socket);
  into->shownAddress = shown;
  return true;
}

std::string PeerAddress(const PeerSocket* s) {
  if (!s || !s->socket) return {};
  if (!s->shownAddress.empty()) return s->shownAddress;
  QHostAddress a = s->socket->peerAddress();
  bool isV4 = false;
  const quint32 v4 = a.toIPv4Address(&isV4);
  if (isV4) a = QHostAddress(v4);
  return a.toString().toStdString();
}

bool PeerConnect(PeerSocket* s, const std::string& host, uint16_t port, const std::string& localAddress,
                 int timeoutMs) {
  if (!s) return false;
  DropSocket(s);
  auto* socket = new QTcpSocket;
  if (!localAddress.empty() && localAddress != "0.0.0.0" && localAddress != "::") {
    QHostAddress local;
    if (!local.setAddress(QString::fromStdString(localAddress)) || !socket->bind(local)) {
      delete socket;
      return false;
    }
  }
  Watch(s, socket);
  bool failed = false;
  QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [&failed] { failed = true; });
  socket->connectToHost(QString::fromStdString(host), port);
  QPointer<QTcpSocket> guard(socket);
  const Busy busy(s);
  const bool connected = WaitUntil(
      [&] { return !guard || guard != s->socket || failed || guard->state() == QAbstractSocket::ConnectedState; },
      timeoutMs);
  if (s->destroyed || !guard || guard != s->socket) return false;  // closed meanwhile
  QObject::disconnect(socket, &QTcpSocket::errorOccurred, socket, nullptr);
  if (connected && !failed && socket->state() == QAbstractSocket::ConnectedState) {
    PeerKeepAlive(socket);
    return true;
  }
  DropSocket(s);
  return false;
}

bool PeerSend(PeerSocket* s, std::string_view bytes) {
  if (!s || !s->socket || s->socket->state() != QAbstractSocket::ConnectedState) return false;
  QPointer<QTcpSocket> socket(s->socket);
  const Busy busy(s);
  // A connection found reset while writing is closed by Qt with its queue emptied: that
  // empty queue is no proof that the bytes went.
  bool failed = false;
  const QMetaObject::Connection watch =
      QObject::connect(socket, &QAbstractSocket::errorOccurred, [&failed] { failed = true; });
  const auto sent = [&] {
    if (socket->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
      return false;
    // Straight to the system when it has room: no turn of the event loop, no wait.
    socket->flush();
    if (failed || !socket) return false;
    if (socket->bytesToWrite() == 0) return true;
    // Blocking as a send is: until the bytes have gone to the system.
    WaitUntil(
        [&] {
          return failed || !socket || socket->bytesToWrite() == 0 || socket->state() != QAbstractSocket::ConnectedState;
        },
        kPeerConnectTimeoutMs);
    return !failed && socket && socket->bytesToWrite() == 0;
  }();
  QObject::disconnect(watch);
  return sent;
}

int64_t PeerRead(PeerSocket* s, char* buffer, std::size_t max) {
  if (!s || !s->socket) return -1;
  if (s->socket->bytesAvailable() == 0) {
    // Bytes the system holds but Qt has not yet taken in: a look without waiting. Its
    // notifications run now and may close the link, this object included.
    ++s->notifying;
    s->socket->waitForReadyRead(0);
    if (--s->notifying == 0 && s->destroyed) {
      delete s;
      return -1;
    }
    if (s->destroyed || !s->socket) return -1;
  }
  s->readInNotify = true;
  return s->socket->read(buffer, static_cast<qint64>(max));
}

void PeerDisconnect(PeerSocket* s) {
  if (s) DropSocket(s);
}

void PeerDestroy(PeerSocket* s) {
  if (!s) return;
  DropSocket(s);
  if (s->server) {
    relay::Forget(s);
    QTcpServer* server = s->server;
    s->server = nullptr;
    server->close();
    Dispose(s, server);
  }
  s->destroyed = true;
  if (s->notifying == 0) delete s;
}

void PeerServeEvents(int waitMs) {
  // No socket was ever made (no partner play in this run): nothing to serve, and the
  // application object is not worth making just to wait.
  if (!QCoreApplication::instance()) {
    if (waitMs > 0) QThread::msleep(static_cast<unsigned long>(waitMs));
    return;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (waitMs <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace platform
