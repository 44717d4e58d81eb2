/*
 * Cuts the service's replies apart at their separators: both parsers skip the first two characters
 * without checking them, then walk a shrinking view of the rest and copy the pieces into owned
 * strings.
 */
#include "game/partner/service_replies.h"

int32_t ParseShowReply(std::string_view reply, std::array<PartnerEntry, kPartnerListRoom>& list) {
  for (PartnerEntry& e : list) e = PartnerEntry{};
  int32_t count = 0;
  std::string_view rest = reply.size() > 2 ? reply.substr(2) : std::string_view{};
  while (!rest.empty() && count < kPartnerListRoom) {
    const std::size_t bar = rest.find('|');
    const std::string_view record = rest.substr(0, bar);
    // A trailing bar leaves nothing and ends the loop, but an empty record between two bars still
    // takes an entry: "0|x||y|" counts 3.
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    PartnerEntry& e = list[static_cast<std::size_t>(count++)];
    const std::size_t a = record.find('^');
    if (a == std::string_view::npos) {
      e.lastName = std::string(record);
      continue;
    }
    e.login = std::string(record.substr(0, a));
    const std::string_view after = record.substr(a + 1);
    const std::size_t b = after.find('^');
    e.firstName = std::string(after.substr(0, b));
    // Only the first two "^" separate; a further one stays in the last name.
    if (b != std::string_view::npos) e.lastName = std::string(after.substr(b + 1));
  }
  if (count == 0) {
    list[0].login.assign(1, '0');  // the placeholder: nobody waiting
    list[1].login.clear();
    count = 1;
  }
  return count;
}

std::array<std::string, 4> ParseChooseReply(std::string_view reply) {
  std::array<std::string, 4> f;
  std::string_view rest = reply.size() > 2 ? reply.substr(2) : std::string_view{};
  for (std::string& field : f) {
    const std::size_t bar = rest.find('|');
    field = std::string(rest.substr(0, bar));
    // The last piece has no bar after it: "0|a|b" gives a, b and two empty fields.
    if (bar == std::string_view::npos) break;
    rest = rest.substr(bar + 1);
  }
  return f;
}
