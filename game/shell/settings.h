#pragma once
// Installation settings: a plain "key = value" file "settings.ini" in the game
// directory, written with defaults on first start.
#include <string>

struct Settings {
  std::string serviceUrl = "http://127.0.0.1:8457";
  std::string installationId;  // random, made on first start
  std::string scoreKey = "kvx917";  // six bytes
  int peerPortBase = 2300;
  std::string listenAddress = "0.0.0.0";
  bool hrtf = true;  // off for players who prefer plain panning
  std::string warning;  // a value that was refused, to be told at start-up; "" when all were good
};

inline constexpr const char* kSettingsFileName = "settings.ini";

// Reads dir + "settings.ini"; adds missing keys (and a new installationId) and writes it back.
void SettingsLoad(const std::string& dir);
[[nodiscard]] const Settings& GameSettings();
// Parses settings text over defaults; unknown keys are ignored. Reports whether any key was missing.
[[nodiscard]] Settings SettingsParse(const std::string& text, bool& complete);
[[nodiscard]] std::string SettingsFormat(const Settings& s);
