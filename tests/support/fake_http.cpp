/*
 * Serves HTTP on a loopback port from a thread of its own, one connection at a time. For each it
 * reads up to the blank line, cuts the target from the request line, records it and sends what the
 * test's function returns. That function runs on the server thread, so data it shares with the
 * test needs its own locking; the target list is guarded by mutex_.
 */
#include "tests/support/fake_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kvtest {

FakeHttp::FakeHttp(Answer answer) : answer_(std::move(answer)) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  // The port is still 0 here, so bind picks a free one and getsockname reads it back.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd_, 8) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    ::close(fd_);
    throw std::runtime_error("the stand-in service cannot listen on a loopback port");
  }
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

// Shutting the socket down makes the blocked accept fail, which ends Serve; without that the join
// would wait forever.
FakeHttp::~FakeHttp() {
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  thread_.join();
}

std::vector<std::string> FakeHttp::Targets() {
  std::lock_guard lock(mutex_);
  return targets_;
}

void FakeHttp::Serve() {
  for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0; ::close(c)) {
    std::string request;
    char buf[4096];
    for (ssize_t k; request.find("\r\n\r\n") == std::string::npos && (k = ::recv(c, buf, sizeof buf, 0)) > 0;)
      request.append(buf, static_cast<std::size_t>(k));
    // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 10 - 3 - 1 = 6
    // characters from 4.
    const std::size_t sp = request.find(' ');
    const std::string target =
        sp == std::string::npos ? std::string() : request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    {
      // Recorded before the reply goes out, so a client that has its answer will find its target
      // in Targets(). The lock is released before answer_ runs.
      std::lock_guard lock(mutex_);
      targets_.push_back(target);
    }
    const auto [status, body] = answer_(target);
    const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                              " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body;
    [[maybe_unused]] const ssize_t sent = ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
  }
}

}  // namespace kvtest
