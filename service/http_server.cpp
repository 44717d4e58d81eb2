/*
 * Runs a libmicrohttpd daemon and turns each GET or HEAD it accepts into an HttpRequest for the
 * handler. MHD calls OnRequest several times for one request: with the headers, with any body
 * data, then with none left, which is when the handler runs. A Pending kept in the request's state
 * links these calls until OnCompleted frees it. A reply that has later set suspends the
 * connection; its Deliver stores the answer and resumes it, and OnRequest, called once more, sends
 * it.
 */
#include "service/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace service {
namespace {

// What a connection carries between the calls for one request.
struct Pending {
  std::size_t bodyBytes = 0;
  bool refused = false;
  bool waiting = false;  // suspended until a Deliver brings answer
  HttpRequest request;
  HttpReply answer;
};

// Gives -1 for the terminating zero too, which stops Unescape from reading past the end of a
// string that ends in an unfinished escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX and '+' (a space in a query), in place; the length of the result.
size_t Unescape(void*, struct MHD_Connection*, char* s) {
  // Writing in place works because the output never overtakes the input: an escape shrinks three
  // characters to one. "a%20b+c" becomes "a b c", length 5, while a broken escape such as "%zz" is
  // kept as it stands.
  char* out = s;
  for (const char* in = s; *in; ++in) {
    if (*in == '%' && HexValue(in[1]) >= 0 && HexValue(in[2]) >= 0) {
      *out++ = static_cast<char>(HexValue(in[1]) * 16 + HexValue(in[2]));
      in += 2;
    } else {
      *out++ = *in == '+' ? ' ' : *in;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - s);
}

MHD_Result CollectArgument(void* cls, enum MHD_ValueKind, const char* key, size_t keySize, const char* value,
                           size_t valueSize) {
  auto* params = static_cast<Params*>(cls);
  // An argument without '=' arrives with a null value and is stored as an empty string.
  params->emplace(std::string(key, keySize), value ? std::string(value, valueSize) : std::string());
  return MHD_YES;
}

std::string AddressText(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  else if (sa->sa_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  // For a family other than IPv4 and IPv6 the text is still empty here.
  return PeerAddress(text);
}

std::string ClientAddress(struct MHD_Connection* connection) {
  const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  return info && info->client_addr ? AddressText(info->client_addr) : std::string();
}

// Asks the socket for its local end, which is a concrete address even when the server listens on a
// wildcard one. Empty when the socket cannot be asked.
std::string ReachedAddress(struct MHD_Connection* connection) {
  const union MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  sockaddr_storage own{};
  socklen_t n = sizeof own;
  if (!info || ::getsockname(info->connect_fd, reinterpret_cast<sockaddr*>(&own), &n) != 0) return {};
  return AddressText(reinterpret_cast<const sockaddr*>(&own));
}

MHD_Result Send(struct MHD_Connection* connection, const HttpReply& reply) {
  // MHD copies the body, since it sends it after this call, when the caller's reply may be gone.
  struct MHD_Response* response =
      MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
  const MHD_Result r = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  // Gives up only our reference; a queued response lives on until MHD has sent it.
  MHD_destroy_response(response);
  return r;
}

// Reports the reply before queuing it. The refusals in OnRequest go straight to Send and so are
// not reported.
MHD_Result Answer(const HttpServer* server, struct MHD_Connection* connection, Pending* pending,
                  const HttpReply& reply) {
  server->Answered(pending->request, reply);
  return Send(connection, reply);
}

HttpReply Refusal(int status, const char* why) {
  HttpReply r;
  r.status = status;
  r.body = "error: " + std::to_string(status);
  r.note = std::string("refused: ") + why;
  return r;
}

MHD_Result OnRequest(void* cls, struct MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char*, size_t* uploadSize, void** state) {
  auto* server = static_cast<HttpServer*>(cls);
  auto* pending = static_cast<Pending*>(*state);
  if (!pending) {
    // Headers are in: refuse what cannot be ours before any body is read.
    pending = new Pending;
    *state = pending;
    // HEAD is handled just like GET; MHD leaves the body out when it sends the reply.
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0) {
      pending->refused = true;
      return Send(connection, Refusal(405, "method"));
    }
    // A refusal can only be queued now, before the body: a body of unknown length
    // (chunked) is refused as one that is too long.
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const char* coding = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    // With the default maxBody of 2048, an announced length of 2048 passes and 2049 is refused.
    if ((length && std::strtoull(length, nullptr, 10) > server->limits().maxBody) || coding) {
      pending->refused = true;
      return Send(connection, Refusal(413, "body too large"));
    }
    // Nothing is queued yet: MHD goes on to the body, if there is one, and calls again.
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    // The body is counted and thrown away. Setting the size to 0 tells MHD that all of this piece
    // was consumed.
    pending->bodyBytes += *uploadSize;
    *uploadSize = 0;
    // Beyond what was announced: no reply can be queued mid-body, so the connection goes.
    if (pending->bodyBytes > server->limits().maxBody) return MHD_NO;
    return MHD_YES;
  }
  // The refusal is already queued, so the handler must not run for this request.
  if (pending->refused) return MHD_YES;
  // Called again once resumed: the delivered reply is in.
  if (pending->waiting) return Answer(server, connection, pending, pending->answer);
  // Filled in inside Pending and not on the stack, because a delayed reply is reported together
  // with its request after this call has returned.
  HttpRequest& request = pending->request;
  request.path = url;
  request.address = ClientAddress(connection);
  request.reached = ReachedAddress(connection);
  MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, CollectArgument, &request.params);
  HttpReply reply = server->Handle(request);
  if (!reply.later) return Answer(server, connection, pending, reply);
  // Suspended before the work is handed over, so that a Deliver always finds it suspended.
  // The connection (and its Pending) stays until resumed: MHD does not close a suspended one.
  pending->waiting = true;
  MHD_suspend_connection(connection);
  // The answer is stored before the resume, because MHD may then call OnRequest on its own thread
  // at once. After the resume, pending may already be freed and must not be touched.
  reply.later([pending, connection](HttpReply answer) {
    pending->answer = std::move(answer);
    MHD_resume_connection(connection);
  });
  return MHD_YES;
}

// MHD calls this however the request ended, so Pending is freed here and nowhere else.
void OnCompleted(void*, struct MHD_Connection*, void** state, enum MHD_RequestTerminationCode) {
  delete static_cast<Pending*>(*state);
  *state = nullptr;
}

// As many connections as the open-file limit allows, raised to its hard maximum.
unsigned ConnectionBudget(unsigned wanted) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 1000;
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &files);
    (void)::getrlimit(RLIMIT_NOFILE, &files);
  }
  // Leaves 64 descriptors for everything else the process opens. With a limit of 1024 there are
  // 960 usable, so a wish for 16000 becomes 960; a limit of 128 or less gives 64.
  const rlim_t usable = files.rlim_cur > 128 ? files.rlim_cur - 64 : 64;
  return static_cast<unsigned>(std::min<rlim_t>(wanted, usable));
}

}  // namespace

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(const std::string& host, int port, const HttpLimits& limits, HttpHandler handler,
                       HttpAnswered answered) {
  // The handlers and limits must be in place before the daemon starts, as its threads may use them
  // at once.
  handler_ = std::move(handler);
  answered_ = std::move(answered);
  limits_ = limits;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
  sockaddr_storage address{};
  // Only the first address found is used, copied because freeaddrinfo releases the list.
  std::memcpy(&address, found->ai_addr, found->ai_addrlen);
  const bool v6 = found->ai_family == AF_INET6;
  ::freeaddrinfo(found);

  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
  // Lets a server listening on the IPv6 wildcard address take IPv4 clients as well.
  if (v6) flags |= MHD_USE_DUAL_STACK;
  const unsigned connections = ConnectionBudget(limits.connections);
  daemon_ = MHD_start_daemon(
      flags, static_cast<uint16_t>(port), nullptr, nullptr, &OnRequest, this, MHD_OPTION_SOCK_ADDR,
      reinterpret_cast<sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, limits.threads, MHD_OPTION_CONNECTION_LIMIT,
      connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, std::min(limits.perAddress, connections),
      MHD_OPTION_CONNECTION_TIMEOUT, limits.idleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemory,
      MHD_OPTION_LISTEN_BACKLOG_SIZE, limits.backlog, MHD_OPTION_UNESCAPE_CALLBACK, &Unescape, nullptr,
      MHD_OPTION_NOTIFY_COMPLETED, &OnCompleted, nullptr, MHD_OPTION_END);
  if (!daemon_) return false;
  // With port 0 the system chose the port, so the daemon is asked which one it got.
  const union MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info ? info->port : port;
  return true;
}

// Ends MHD's threads while the handlers still exist. Calling it again, as the destructor does,
// finds no daemon and does nothing.
void HttpServer::Stop() {
  if (daemon_) MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

}  // namespace service
