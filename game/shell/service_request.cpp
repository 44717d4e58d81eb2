/*
 * Traces the URL before handing the request to the platform's HTTP call, whose result it returns.
 */
#include "game/shell/service_request.h"

#include "game/shell/settings.h"
#include "platform/trace.h"

bool ServiceGet(const std::string& url, std::size_t maxBodyBytes, platform::HttpReply& reply) {
  platform::TraceEvent("http").Str("url", url);
  return platform::HttpGet(url, maxBodyBytes, reply, GameSettings().listenAddress);
}
