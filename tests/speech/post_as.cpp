// Posts one raw message to a window socket: kv_post <socket path> <message> <code>.
// The relay tests run it under another user's id. Exit 1 when it could not connect,
// 0 when it connected (the receiver may drop the connection before the record is sent).
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/registry_wire.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  platform::registry::Wire wire{platform::registry::kMagic,
                                static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)),
                                std::strtoull(argv[3], nullptr, 10),
                                0,
                                0,
                                0};
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(argv[1]) >= sizeof addr.sun_path) return 2;
  std::strcpy(addr.sun_path, argv[1]);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 1;
  (void)::send(fd, &wire, sizeof wire, MSG_NOSIGNAL);
  ::close(fd);
  return 0;
}
