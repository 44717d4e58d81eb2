/*
 * Fills a buffer from the kernel's random source, continuing after partial reads and signals; on
 * false it may be partly filled.
 */
#include "platform/random_bytes.h"

#include <errno.h>
#include <sys/random.h>

namespace platform {

bool RandomBytes(uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::getrandom(out + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
