#pragma once
// The matchmaking service without a network, for the fuzz targets: each request is
// answered at once with the reply set here.
#include <string>

namespace fakeservice {

struct Replies {
  std::string wait = "0";
  std::string show = "0|";
  std::string choose = "0|";
  bool unreachable = false;
};
Replies& Current();
[[nodiscard]] int Requests();  // since the last Reset
void Reset();

}  // namespace fakeservice
