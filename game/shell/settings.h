#pragma once
// Installation settings: a plain "key = value" file "settings.ini" in the game
// directory, written with defaults on first start.
#include <string>

inline constexpr int kDefaultPeerPortBase = 2300;

struct Settings {
  std::string serviceUrl = "http://127.0.0.1:8457";
  std::string installationId;       // random, made on first start
  std::string scoreKey = "kvx917";  // six bytes
  int peerPortBase = kDefaultPeerPortBase;
  std::string listenAddress = "0.0.0.0";
  bool hrtf = true;            // off for players who prefer plain panning
  bool outputLimiter = false;  // the sound library's limiter on the mix, for players who want it
  std::string warning;         // a refused value the player is told of at start-up; "" when none
};

inline constexpr const char* kSettingsFileName = "settings.ini";

// Reads dir + "settings.ini". A missing file is written with defaults and a new
// installationId; missing keys are added after the player's own lines (atomically).
// A file that cannot be read or is not "key = value" text is left alone: this run
// uses the defaults. Refused values are reported on stderr and the default is used.
void SettingsLoad(const std::string& dir);
[[nodiscard]] const Settings& GameSettings();
// Parses settings text over defaults; unknown keys are ignored. complete: every key is
// present with an acceptable value.
[[nodiscard]] Settings SettingsParse(const std::string& text, bool& complete);
[[nodiscard]] std::string SettingsFormat(const Settings& s);
