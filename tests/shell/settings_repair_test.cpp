// Settings that made the service refuse a score: a trailing slash on serviceUrl is
// dropped, and a scoreKey of the wrong length is told at start-up instead of being
// silently replaced.
#include <gtest/gtest.h>

#include "game/shell/settings.h"
#include "tests/support/game_dir.h"

namespace {

TEST(SettingsRepair, TrailingSlashesLeaveTheServiceUrl) {
  const struct {
    const char *written, *used;
  } cases[] = {
      {"http://scores.example:8457/", "http://scores.example:8457"},
      {"http://scores.example:8457//", "http://scores.example:8457"},
      {"http://scores.example/kick/", "http://scores.example/kick"},
      {"http://127.0.0.1:8457", "http://127.0.0.1:8457"},
  };
  for (const auto& c : cases) {
    bool complete = false;
    const Settings s = SettingsParse(std::string("serviceUrl = ") + c.written + "\n", complete);
    EXPECT_EQ(s.serviceUrl, c.used) << c.written;
    EXPECT_TRUE(s.warning.empty());
  }
}

TEST(SettingsRepair, AWrongScoreKeyIsToldAtStartUp) {
  for (const char* key : {"short", "toolong7", ""}) {
    testkit::GameDir dir;
    dir.WriteStartupFiles();
    dir.WriteText("config.dat", "Blue\nSky\nnone\nsky7");
    dir.WriteText("settings.ini", std::string("scoreKey = ") + key + "\n");
    const testkit::SimResult r = testkit::RunScript(dir.path(), "dump\n");
    const auto boxes = r.Events("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << key;
    EXPECT_NE(boxes[0].Str("text").find("scoreKey"), std::string::npos) << key;
    EXPECT_EQ(r.LastState().Int("screen"), 0) << "the game goes on to the intro";
  }
  testkit::GameDir good;
  good.WriteStartupFiles();
  good.WriteText("config.dat", "Blue\nSky\nnone\nsky7");
  good.WriteText("settings.ini", "scoreKey = abcdef\n");
  EXPECT_FALSE(testkit::RunScript(good.path(), "dump\n").Has("msgbox"));
}

}  // namespace
