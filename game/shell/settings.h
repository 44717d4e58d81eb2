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
  // The player's own levels in dB, on top of each sound's generated loudness.
  double speechLevel = 0;
  double gameLevel = 0;
  double crowdLevel = 0;
  double musicLevel = 0;
  std::string warning;  // a refused value the player is told of at start-up; "" when none
};

inline constexpr const char* kSettingsFileName = "settings.ini";

// What a level may be: speech and the game's own sounds carry the play and stay within
// 20 dB of their loudness; the crowd and the menu music may go 40 dB back. Nothing
// louder than 6 dB above: the output keeps 7 dB of headroom.
inline constexpr double kLevelMaxDb = 6;
inline constexpr double kPlayLevelMinDb = -20;
inline constexpr double kBackgroundLevelMinDb = -40;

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
