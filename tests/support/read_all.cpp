/*
 * Copies the file through a string stream, in binary mode so bytes stay unchanged.
 */
#include "tests/support/read_all.h"

#include <fstream>
#include <sstream>

namespace kvtest {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kvtest
