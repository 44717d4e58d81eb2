// kickvox-wait-bench: how long the game's thread waits on a service or a partner that does
// not answer, through the same platform calls the game makes. Each case runs three times;
// the figures are wall-clock milliseconds (the limit is 5,000 per wait).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "platform/http.h"
#include "platform/peer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Port 0 lets the system choose a free port, which PortOf then reads back. Gives -1 when bind or
// listen fails; otherwise the caller closes the descriptor.
int Listener(const char* address, int port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) return -1;
  return fd;
}

int PortOf(int fd) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.sin_port);
}

// A server that takes each connection and sends one byte a second (or nothing), for ever.
class SlowServer {
 public:
  // The thread starts in the body, when fd_, trickle_ and stop_ already have their values.
  explicit SlowServer(bool trickle) : fd_(Listener("127.0.0.1", 0, 16)), trickle_(trickle) {
    thread_ = std::thread([this] {
      while (!stop_) {
        // Blocks until a client comes; the destructor's shutdown makes it fail, which ends this
        // thread.
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        // A thread for each connection keeps accept free, so the next run is taken while an
        // earlier reply is still dripping.
        std::thread([this, c] {
          static constexpr char kReply[] =
              "HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\n0|anna^Ann^One|bert^Bert^Two|carl^C^D|";
          // The reply is 77 bytes without the closing zero, so at one a second it takes 77
          // seconds, far past the 5,000 ms limit. A silent server runs the same loop without
          // sending and holds the connection open as long.
          for (std::size_t i = 0; i < sizeof kReply - 1 && !stop_; ++i) {
            // The client hangs up when its time is over; without MSG_NOSIGNAL the next send could
            // raise SIGPIPE and end the bench.
            if (trickle_) ::send(c, kReply + i, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::seconds(1));
          }
          ::close(c);
        }).detach();
      }
    });
  }
  // The order matters: stop_ is set first so that the loop does not go round again, then shutdown
  // wakes the blocked accept. On Linux close alone would leave it waiting, and join would hang.
  ~SlowServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  [[nodiscard]] int Port() const { return PortOf(fd_); }

 private:
  int fd_;
  bool trickle_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// The callback returns true when an answer came, which is marked beside the time.
void Report(const char* what, const std::function<bool()>& wait) {
  std::printf("%-58s", what);
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    const bool ok = wait();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::printf(" %6lld ms%s", static_cast<long long>(ms), ok ? " (answered)" : "");
    // The line has no newline until all three runs are over, so each figure is flushed as it
    // comes.
    std::fflush(stdout);
  }
  std::printf("\n");
}

bool Get(const std::string& url) {
  platform::HttpReply reply;
  return platform::HttpGet(url, 10000, reply);
}

}  // namespace

int main() {
  std::printf("limits: HTTP connect %ld ms, total %ld ms; peer connect or send %d ms\n",
              platform::kHttpConnectTimeoutMs, platform::kHttpTotalTimeoutMs, platform::kPeerConnectTimeoutMs);
  {
    SlowServer silent(false);
    // Kept without a scheme so that both cases below use the same server. With https the client
    // waits for a TLS handshake reply that never comes.
    const std::string base = "127.0.0.1:" + std::to_string(silent.Port()) + "/kickvox/wait2.php?login=a";
    Report("service request, service never answers", [&] { return Get("http://" + base); });
    Report("service request, https URL on a plain silent server", [&] { return Get("https://" + base); });
  }
  {
    SlowServer trickle(true);
    Report("service request, service answers one byte a second",
           [&] { return Get("http://127.0.0.1:" + std::to_string(trickle.Port()) + "/kickvox/show2.php?login=a"); });
  }
  // A partner whose port's queue is full: the system drops every further connect silently.
  const int deaf = Listener("127.0.0.4", 0, 0);
  // On Linux a backlog of 0 still holds one finished connection. This socket takes that place, and
  // since nothing accepts it, it must stay open until the report is done.
  const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(PortOf(deaf)));
  ::inet_pton(AF_INET, "127.0.0.4", &to.sin_addr);
  // This succeeds without an accept, because the system completes the handshake itself.
  if (::connect(filler, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    std::printf("(the queue could not be filled: the next line may time a refusal instead)\n");
  Report("peer connect, partner's port never answers", [&] {
    // Each of the three runs gets a new socket, so none starts from the state a failed connect
    // left.
    platform::PeerSocket* s = platform::PeerCreate(0);
    const bool ok = platform::PeerConnect(s, "127.0.0.4", static_cast<uint16_t>(PortOf(deaf)), "");
    platform::PeerDestroy(s);
    return ok;
  });
  ::close(filler);
  ::close(deaf);
  return 0;
}
