// A game in partner play against a partner and strangers played by the fuzzer: built
// once per start family (KV_FUZZ_FOCUS: Match, Select or Chat), see partner/partner_fuzz_rig.h.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/partner/partner_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  constexpr fuzzrig::Focus focus = fuzzrig::Focus::KV_FUZZ_FOCUS;
  const fuzzrig::Start start = fuzzrig::PickStart(data, focus);
  fuzzrig::RunInput(start, focus, data);
  return 0;
}
