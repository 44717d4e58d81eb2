// The prefix a client's address counts under: its /24 or its /64, whatever the spelling.
#include <gtest/gtest.h>

#include "service/rate_limit.h"

namespace {

TEST(AddressPrefix, IsTheSlash24OrTheSlash64) {
  const struct {
    const char* address;
    const char* prefix;
  } cases[] = {
      {"203.0.113.77", "203.0.113.0/24"},
      {"203.0.113.0", "203.0.113.0/24"},
      {"198.51.100.255", "198.51.100.0/24"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:0db8:0001:0002:ffff::", "2001:db8:1:2::/64"},
      {"::1", "::/64"},
      {"", ""},
      {"not an address", ""},
      {"203.0.113.777", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(service::AddressPrefix(c.address), c.prefix) << c.address;
}

// An hour's window: full until the hour has passed since its first event, per key.
TEST(RateLimit, AnHourWindowCountsPerKey) {
  service::RateLimit limit(2, service::kHourMs);
  EXPECT_TRUE(limit.Take("a", 0));
  EXPECT_TRUE(limit.Take("a", 1000));
  EXPECT_FALSE(limit.Take("a", 2000));
  EXPECT_TRUE(limit.Take("b", 2000)) << "another key has its own window";
  EXPECT_FALSE(limit.Allows("a", service::kHourMs - 1));
  EXPECT_TRUE(limit.Take("a", service::kHourMs));
}

}  // namespace
