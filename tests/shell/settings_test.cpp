// settings.ini: written with defaults on first start, kept afterwards.
#include <gtest/gtest.h>

#include "game/shell/settings.h"
#include "tests/support/game_dir.h"
#include "tests/support/read_all.h"

namespace {

// Exercises the settings by two routes. SettingsLoad runs on a scratch directory, and
// GameSettings() and the file then show what was created, kept or added. SettingsParse takes bare
// strings to show how single values are bounded or replaced by defaults, with SettingsFormat
// closing the round trip.
TEST(Settings, FirstStartWritesDefaultsAndKeepsTheInstallationId) {
  testkit::GameDir dir;
  SettingsLoad(dir.path());
  const std::string written = kvtest::ReadAll(dir.path() + "settings.ini");
  EXPECT_NE(written.find("serviceUrl = http://127.0.0.1:8457"), std::string::npos);
  EXPECT_NE(written.find("peerPortBase = 2300"), std::string::npos);
  EXPECT_NE(written.find("hrtf = 1"), std::string::npos);
  const std::string id = GameSettings().installationId;
  EXPECT_EQ(id.size(), 24u);
  // A second load over the finished file must change nothing: the same identity and the same
  // bytes.
  SettingsLoad(dir.path());
  EXPECT_EQ(GameSettings().installationId, id);
  EXPECT_EQ(kvtest::ReadAll(dir.path() + "settings.ini"), written);
}

TEST(Settings, PlayerValuesSurviveAndMissingKeysAreAdded) {
  testkit::GameDir dir;
  dir.WriteText("settings.ini", "hrtf = 0\nserviceUrl = http://scores.example:9000\n# note\n");
  SettingsLoad(dir.path());
  EXPECT_FALSE(GameSettings().hrtf);
  EXPECT_EQ(GameSettings().serviceUrl, "http://scores.example:9000");
  EXPECT_EQ(GameSettings().scoreKey, "kvx917");
  const std::string written = kvtest::ReadAll(dir.path() + "settings.ini");
  EXPECT_NE(written.find("hrtf = 0"), std::string::npos);
  EXPECT_NE(written.find("installationId = "), std::string::npos);
}

TEST(Settings, LevelsAreDecibelsHeldWithinTheirBounds) {
  const struct {
    const char* line;
    // A pointer to member lets one loop read whichever level the row names.
    double Settings::*level;
    double db;
  } cases[] = {
      {"speechLevel = +3", &Settings::speechLevel, 3},
      {"speechLevel = -4.5", &Settings::speechLevel, -4.5},
      {"speechLevel = -21", &Settings::speechLevel, -20},  // speech carries the game
      {"gameLevel = -25", &Settings::gameLevel, -20},
      {"crowdLevel = -40", &Settings::crowdLevel, -40},  // the crowd may go further back
      {"crowdLevel = -1e9", &Settings::crowdLevel, -40},
      {"musicLevel = 6.5", &Settings::musicLevel, 6},
      {"musicLevel = 0x10", &Settings::musicLevel, 0},  // not a number of dB: the default
      {"musicLevel =", &Settings::musicLevel, 0},
  };
  for (const auto& c : cases) {
    bool complete = false;
    const Settings s = SettingsParse(c.line, complete);
    EXPECT_EQ(s.*c.level, c.db) << c.line;
    bool again = false;
    // A value already held at its bound must survive the round trip: -21 is read as -20, written,
    // and read as -20 again.
    EXPECT_EQ(SettingsParse(SettingsFormat(s), again).*c.level, c.db) << c.line << " written and read back";
  }
}

TEST(Settings, BadValuesFallBackToDefaults) {
  bool complete = false;
  // 99999 is above 65535, the highest port number, and "short" has five characters where the
  // default key has six.
  Settings s = SettingsParse("peerPortBase = 99999\nscoreKey = short\n", complete);
  EXPECT_EQ(s.peerPortBase, 2300);
  EXPECT_EQ(s.scoreKey, "kvx917");
  EXPECT_FALSE(complete);
}

}  // namespace
