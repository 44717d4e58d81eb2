/*
 * Fetches a URL with libcurl into a reply whose body is capped by the caller, and percent-encodes
 * text. HttpGet sets up one handle per request, with Write collecting the body and BindSameFamily
 * fixing the local address when a concrete one is given. Perform then runs the transfer, on a
 * second thread if a wait pump is set, while the calling thread keeps pumping. The sink and the
 * local address live on HttpGet's stack, which works because the transfer has ended before it
 * returns.
 */
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/http.h"
#include "platform/network_wait.h"

namespace platform {

namespace {

// full tells HttpGet that a write error was the cap being reached, not a real failure.
struct Sink {
  std::string* body;
  std::size_t max;
  bool full = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  // With max 100 and 90 bytes held, a piece of 30 adds 10 and stops the transfer; a body of
  // exactly max never sets full.
  const std::size_t room = sink->max - sink->body->size();
  sink->body->append(data, n < room ? n : room);
  if (n > room) {
    sink->full = true;
    return 0;  // enough read: ends the transfer
  }
  return n;
}

// The local address a request goes out from: only a concrete one, and only on a socket
// of its own family (a game listening on an IPv6 address still reaches an IPv4 service).
struct LocalBind {
  sockaddr_storage address{};
  socklen_t size = 0;
};

// False for text that is no address and for the any-address, though out is filled for the latter.
// The port stays 0, so the system picks one.
bool ConcreteAddress(const std::string& text, LocalBind& out) {
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.address);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    out.size = sizeof *v4;
    return v4->sin_addr.s_addr != htonl(INADDR_ANY);
  }
  if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    out.size = sizeof *v6;
    return !IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr);
  }
  return false;
}

int BindSameFamily(void* user, curl_socket_t fd, curlsocktype) {
  const auto* local = static_cast<const LocalBind*>(user);
  int family = 0;
  socklen_t n = sizeof family;
  // A socket of another family goes out unbound; only a failed bind ends the transfer.
  if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &family, &n) != 0 || family != local->address.ss_family)
    return CURL_SOCKOPT_OK;
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&local->address), local->size) == 0 ? CURL_SOCKOPT_OK
                                                                                          : CURL_SOCKOPT_ERROR;
}

// The transfer on a thread of its own while the window serves its events, when it can.
CURLcode Perform(CURL* curl) {
  // Made before the pump is looked up, so the start hook has already run by then.
  NetworkWait wait;
  const WaitPump& pump = CurrentWaitPump();
  if (!pump) return curl_easy_perform(curl);
  std::atomic<bool> done = false;
  CURLcode rc = CURLE_OK;
  std::thread transfer([&] {
    rc = curl_easy_perform(curl);
    done = true;
  });
  while (!done) pump();
  // rc is a plain variable: it may be read only after the join.
  transfer.join();
  return rc;
}

}  // namespace

bool HttpGet(const std::string& url, std::size_t maxBodyBytes, HttpReply& reply, const std::string& localAddress) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  reply = HttpReply{};
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  Sink sink{&reply.body, maxBodyBytes};
  // libcurl reads http_proxy, https_proxy and no_proxy from the environment itself.
  bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kHttpConnectTimeoutMs) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kHttpTotalTimeoutMs) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  // libcurl keeps only the pointer, so this must outlive Perform.
  LocalBind local;
  if (ok && ConcreteAddress(localAddress, local))
    ok = curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, BindSameFamily) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &local) == CURLE_OK;
  if (ok) {
    const CURLcode rc = Perform(curl);
    // A body cut at the cap counts as success, and so does an error status such as 404, which the
    // caller finds in reply.status.
    ok = rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && sink.full);
    if (ok) ok = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status) == CURLE_OK && reply.status > 0;
  }
  curl_easy_cleanup(curl);
  if (!ok) reply.body.clear();
  return ok;
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    // Unsigned, so that bytes from 0x80 up do not give a negative index: 0xE9 becomes "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace platform
