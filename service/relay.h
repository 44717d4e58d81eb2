#pragma once
// The relay: partner play for a waiting player whom nobody can reach (behind a router
// that translates addresses). His game keeps a link open to the relay; a guest who
// chooses him connects to the relay's ports exactly as it would to his, and each of the
// guest's connections is carried, byte for byte, over a connection his game dials out
// for it. The games' bytes are never changed; only the guest's first bytes (its login)
// and the host's first answer are looked at, to tell pairs apart.
//
// Lines between a host's game and the relay (on the control port, where a guest's first
// byte is always "!"):
//   game  -> relay  HOST login token controlPort   register (token: from the wait reply)
//   relay -> game   (a probe connects to the game's control port and sends "?nonce")
//   game  -> relay  SEEN nonce                     the probe arrived
//   relay -> game   DIRECT | RELAY secret          the verdict; DIRECT closes the link
//   relay -> game   OPEN pair port address         a guest connected that port
//   game  -> relay  DATA pair port secret          a new connection: carries it from now on
//   game  -> relay  .                              keep-alive
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace service {

struct RelayLimits {
  int bytesPerSecond = 16 * 1024;          // per pair, both ways together (a match sends a few bytes a second)
  int64_t idleSeconds = int64_t{30} * 60;  // a pair with no byte for this long is closed (a long pause)
  int64_t linkIdleSeconds = 150;           // a host's link without its keep-alive
  int connectionsPerAddress = 64;          // open connections from one address
  int pairsPerAddress = 8;                 // guests behind one address at once
  int connections = 4096;                  // all together (lowered to what the file limit allows)
};

class Relay {
 public:
  Relay();
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Listens on host at portBase + 0..7 and serves on its own thread. publicAddress: what a
  // guest is told to connect to ("" for the address its choose request reached).
  [[nodiscard]] bool Start(const std::string& host, int portBase, const std::string& publicAddress,
                           const RelayLimits& limits, std::string& error);
  void Stop();

  // A wait was accepted: the text that follows "0" in its reply ("|port|token").
  [[nodiscard]] std::string OnWait(const std::string& login, const std::string& address);
  // A choose of host that reached us at reached: the relay's address when host is
  // relayed (the guest may then connect for a while), nullopt when he is reached directly.
  [[nodiscard]] std::optional<std::string> For(const std::string& guest, const std::string& guestAddress,
                                               const std::string& host, const std::string& reached);

  // One line for the service's log, from the relay's thread; set before Start.
  std::function<void(const std::string&)> log;

  struct Conn;
  struct Pair;
  struct Link;

 private:
  void Loop();
  void Accept(int listenFd, int port);
  void OnReadable(int fd);
  void OnWritable(int fd);
  void FirstBytes(Conn& c);
  void Command(Conn& c, const std::string& line);
  void GuestControl(Conn& c, const std::string& login);
  void GuestMatchPort(Conn& c);
  void HostData(Conn& c, int64_t pairId, int port, const std::string& secret);
  void Carry(Conn& from);
  // True (and c held) while an earlier pair from the same address connects its match ports.
  [[nodiscard]] bool AnswerWaits(Conn& c, Pair& p, int64_t now);
  void Send(Conn& c, const std::string& bytes);
  // A probe's connect ended; false when it failed and the connection is gone.
  [[nodiscard]] bool ConnectFinished(Conn& c);
  // Writes what waits for c; false when the write failed and c (or its pair) was closed.
  [[nodiscard]] bool Flush(Conn& c);
  void WriteFailed(Conn& c);
  void ProbeDone(Link& link, bool reached);
  void ClosePair(Pair& p);
  // What one end of a closing pair still sent goes to the other end, if it has one.
  void Drain(int fromFd, int toFd);
  void CloseConn(int fd);
  void Arm(Conn& c);
  // The other end of a carried connection, or null while nobody is there.
  [[nodiscard]] Conn* Across(const Pair& p, const Conn& c) const;
  void Tick();
  void CloseSilentConns(int64_t now);
  void EndLapsedLinks(int64_t now);
  // Idle too long, or a port whose host's game never dialed.
  [[nodiscard]] bool Late(const Pair& p, int64_t now) const;
  // Nothing of the pair's is left to write.
  [[nodiscard]] bool Written(const Pair& p) const;
  // A live pair's budget refilled and its connections' turns looked at again.
  void Resume(Pair& p, int64_t now);
  void FinishPair(int64_t id);
  [[nodiscard]] int64_t NowMs() const;
  [[nodiscard]] bool Incomplete(const Pair& p) const;

  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  int epoll_ = -1;
  int wake_ = -1;
  int portBase_ = 0;
  std::string publicAddress_;
  RelayLimits limits_;
  std::vector<int> listeners_;                          // by port offset
  std::map<int, std::unique_ptr<Conn>> conns_;          // by file descriptor
  std::map<int64_t, std::unique_ptr<Pair>> pairs_;      // by number
  std::map<std::string, std::unique_ptr<Link>> links_;  // by host login
  struct Token {
    std::string token, address;
    int64_t atMs = 0;
  };
  std::map<std::string, Token> tokens_;  // by login: the latest wait's
  struct Ticket {
    std::string guest, guestAddress, host;
    int64_t atMs = 0;
  };
  std::vector<Ticket> tickets_;
  std::map<std::string, int> perAddress_;  // open connections
  int64_t nextPair_ = 1;
};

}  // namespace service
