// Posts one raw message to a window socket: kv_post <socket path> <message> <code>.
// The relay tests run it under another user's id. Exit 0 when the record was written.
#include <cstdlib>

#include "platform/posix/registry_wire.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  platform::registry::Wire wire{platform::registry::kMagic,
                                static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)),
                                std::strtoull(argv[3], nullptr, 10), 0, 0, 0};
  return platform::registry::DeliverToPath(argv[1], wire, false) ? 0 : 1;
}
