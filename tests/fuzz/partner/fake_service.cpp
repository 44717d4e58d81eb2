// HTTP for the fuzz targets: the service's requests answered from fake_service.h.
#include "tests/fuzz/partner/fake_service.h"

#include "platform/http.h"

namespace fakeservice {
namespace {
Replies replies;
int requests = 0;
}  // namespace
Replies& Current() { return replies; }
int Requests() { return requests; }
void Reset() {
  replies = Replies{};
  requests = 0;
}
}  // namespace fakeservice

namespace platform {

bool HttpGet(const std::string& url, std::size_t maxBodyBytes, HttpReply& reply, const std::string&) {
  using fakeservice::replies;
  ++fakeservice::requests;
  reply = HttpReply{};
  if (replies.unreachable) return false;
  reply.status = 200;
  if (url.find("/show2.php") != std::string::npos) reply.body = replies.show;
  else if (url.find("/choose2.php") != std::string::npos) reply.body = replies.choose;
  else reply.body = replies.wait;
  if (reply.body.size() > maxBodyBytes) reply.body.resize(maxBodyBytes);
  return true;
}

// The replies do not depend on how a value was written.
std::string PercentEncode(std::string_view bytes) { return std::string(bytes); }

}  // namespace platform
