#pragma once
// With KV_TRACE_DIR set, a game's whole trace goes to a file named by the running test and
// a suffix (the player's login, "match"), appended, so that two builds' runs can be
// compared line by line (tools/trace_compare.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testkit {

inline void RecordTrace(const std::string& suffix, const std::vector<std::string>& lines) {
  const char* folder = std::getenv("KV_TRACE_DIR");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!folder || !test) return;
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::FILE* f = std::fopen((std::string(folder) + "/" + name + "." + suffix + ".trace").c_str(), "a");
  if (!f) return;
  for (const std::string& line : lines) std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

}  // namespace testkit
