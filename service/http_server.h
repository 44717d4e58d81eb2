#pragma once
// The service's HTTP front: libmicrohttpd on an event loop, so slow, idle or oversized
// clients cost a little memory each and never a thread.
#include <cstddef>
#include <functional>
#include <string>

#include "service/requests.h"

struct MHD_Daemon;

namespace service {

struct HttpLimits {
  std::size_t connectionMemory = std::size_t{8} * 1024;  // request line and headers (our GETs are under 2 KB)
  std::size_t maxBody = std::size_t{2} * 1024;           // our requests have none
  unsigned idleSeconds = 3;                              // an idle (or keep-alive) connection closes after this
  unsigned backlog = 1024;
  unsigned threads = 1;          // event loops; every handler takes the one state mutex anyway
  unsigned connections = 16000;  // lowered to what the file limit allows
  unsigned perAddress = 1000;    // one address cannot take every connection
};

struct HttpRequest {
  std::string path;  // decoded, without the query
  Params params;
  std::string address;
  std::string reached;  // our own address that the client connected to
};
struct HttpReply;
// Gives the reply of a waiting request: exactly once, from any thread.
using Deliver = std::function<void(HttpReply)>;
struct HttpReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=windows-1252";
  std::string note;  // for the log line
  // When set, this is no reply yet: the connection waits, suspended (no thread, no polling),
  // and later is called at once with the Deliver that answers it.
  std::function<void(Deliver)> later;
};
using HttpHandler = std::function<HttpReply(const HttpRequest&)>;
// Told of each reply the handler gave or a Deliver brought, as it goes to the client.
using HttpAnswered = std::function<void(const HttpRequest&, const HttpReply&)>;

class HttpServer {
 public:
  HttpServer() = default;
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Starts serving host:port (port 0 picks one) on background threads; false when it cannot.
  [[nodiscard]] bool Start(const std::string& host, int port, const HttpLimits& limits, HttpHandler handler,
                           HttpAnswered answered);
  [[nodiscard]] int port() const { return port_; }
  // Every waiting request must have been delivered first.
  void Stop();

  // Internal: the daemon's callbacks reach the handler through these.
  [[nodiscard]] HttpReply Handle(const HttpRequest& request) const { return handler_(request); }
  void Answered(const HttpRequest& request, const HttpReply& reply) const {
    if (answered_) answered_(request, reply);
  }
  [[nodiscard]] const HttpLimits& limits() const { return limits_; }

 private:
  MHD_Daemon* daemon_ = nullptr;
  HttpHandler handler_;
  HttpAnswered answered_;
  HttpLimits limits_;
  int port_ = 0;
};

}  // namespace service
