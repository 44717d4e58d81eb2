#pragma once
// HTTP GET for the web service: blocking, with the standard proxy environment
// variables and time-outs, so that no request holds the game more than 5 s. The request
// is a network wait (platform/network_wait.h): the window holds keys meanwhile.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr long kHttpConnectTimeoutMs = 4'000;
inline constexpr long kHttpTotalTimeoutMs = 4'500;

struct HttpReply {
  long status = 0;   // the HTTP status code
  std::string body;  // at most the bytes asked for; the rest of a longer reply is dropped
};

// GET of a full URL. True when an HTTP reply arrived, whatever its status (as the
// game reads the body of any reply); false when the URL is bad, the connection
// fails or the time-out passes. A concrete localAddress (not "", "0.0.0.0" or "::")
// is the address the request goes out from when the service is reached over its family.
[[nodiscard]] bool HttpGet(const std::string& url, std::size_t maxBodyBytes, HttpReply& reply,
                           const std::string& localAddress = {});

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
[[nodiscard]] std::string PercentEncode(std::string_view bytes);

}  // namespace platform
