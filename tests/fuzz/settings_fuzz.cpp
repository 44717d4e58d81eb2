// libFuzzer target: arbitrary bytes as "settings.ini". Whatever the reader takes as a
// complete file must write back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool complete = false;
  const Settings s = SettingsParse(text, complete);
  if (s.peerPortBase <= 0 || s.peerPortBase > 65528 || s.scoreKey.size() != 6) __builtin_trap();
  for (double level : {s.speechLevel, s.gameLevel, s.crowdLevel, s.musicLevel})
    if (!(level >= kBackgroundLevelMinDb && level <= kLevelMaxDb)) __builtin_trap();
  if (!complete) return 0;
  bool again = false;
  const Settings back = SettingsParse(SettingsFormat(s), again);
  if (!again || back.serviceUrl != s.serviceUrl || back.installationId != s.installationId ||
      back.scoreKey != s.scoreKey || back.peerPortBase != s.peerPortBase || back.listenAddress != s.listenAddress ||
      back.hrtf != s.hrtf || back.speechLevel != s.speechLevel || back.gameLevel != s.gameLevel ||
      back.crowdLevel != s.crowdLevel || back.musicLevel != s.musicLevel)
    __builtin_trap();
  return 0;
}
