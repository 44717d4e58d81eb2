// The send-score screen end to end: main menu, prompt, Y, the real service, the
// answer heard, back in the main menu; "sending" gives way before "made it" starts, and a
// score the service refuses is kept, with the not-sent phrase heard.
#include <gtest/gtest.h>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "tests/screens/menu_fixture.h"
#include "tests/service/service_process.h"

namespace {

class SendScoreScreen : public ::testing::Test {
 protected:
  void StartGame(const std::string& serviceUrl, const std::string& scoreKey = {}) {
    testkit::WriteMenuFiles(dir);
    dir.WriteText("settings.ini", "serviceUrl = " + serviceUrl + "\n" +
                                      (scoreKey.empty() ? std::string() : "scoreKey = " + scoreKey + "\n"));
    ResetGameState();
    platform::VirtualReset(dir.path(), 1);
    platform::TraceSetSink([this](const std::string& line) { trace.push_back(testkit::ParseTraceLine(line)); });
    OnInitDialog();
    OnPaint();
    Key(17);  // skip the intro
  }
  void TearDown() override {
    OnDestroy();
    platform::TraceSetSink({});
  }
  void Key(uint32_t vk) {
    WindowMessage m;
    m.kind = MessageKind::KeyDown;
    m.key = vk;
    PreTranslateMessage(m);
  }
  // Chooses send score in the main menu with these points, then presses key.
  void SendWith(int points, uint32_t key) {
    game.matchPoints = points;
    game.mainMenuIndex = 6;
    Key(13);
    ASSERT_EQ(game.screen, SCREEN_SEND_SCORE);
    Key(key);
  }
  int IndexOf(const std::string& ev, const std::string& name) const {
    for (std::size_t i = 0; i < trace.size(); ++i)
      if (trace[i].ev == ev && trace[i].Str("name") == name) return static_cast<int>(i);
    return -1;
  }
  bool Heard(const std::string& ev, const std::string& name) const { return IndexOf(ev, name) >= 0; }
  testkit::GameDir dir;
  std::vector<testkit::TraceLine> trace;
};

TEST_F(SendScoreScreen, AWinIsSentAndMadeItIsHeard) {
  kvtest::TempDir data;
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(data.path() + "/scores.db"));
  // The service counts scores of logins that have waited from the same address.
  ASSERT_EQ(kvtest::RawGet(service.port(), kvtest::WaitTarget("sky7", "inst-sky7", "Blue", "Sky")).body, "0");
  StartGame(service.BaseUrl());
  SendWith(2, 'Y');
  EXPECT_TRUE(Heard("play", "game\\check_connected.vgz"));
  EXPECT_TRUE(Heard("play", "game\\sending_score.vgz"));
  EXPECT_TRUE(Heard("playwait", "game\\made_it.vgz"));
  EXPECT_EQ(game.matchPoints, 0) << "a score is sent once";
  EXPECT_EQ(game.screen, SCREEN_MAIN_MENU);
  EXPECT_TRUE(Heard("release", "game\\check_connected.vgz"));
  const kvtest::RawReply page = kvtest::RawGet(service.port(), "/kickvox/scores");
  EXPECT_NE(page.body.find("sky7"), std::string::npos) << "the login reached the table";
}

TEST_F(SendScoreScreen, DeadServiceKeepsThePointsAndNOrEscLeave) {
  StartGame("http://127.0.0.1:9");  // nothing listens there
  SendWith(1, 'Y');
  EXPECT_EQ(game.matchPoints, 1);
  EXPECT_FALSE(Heard("playwait", "game\\made_it.vgz"));
  EXPECT_EQ(game.screen, SCREEN_MAIN_MENU);
  for (uint32_t key : {uint32_t{'N'}, uint32_t{27}}) {
    SendWith(1, key);
    EXPECT_EQ(game.screen, SCREEN_MAIN_MENU);
    EXPECT_EQ(game.matchPoints, 1);
  }
  SendWith(1, 'Q');
  EXPECT_EQ(game.screen, SCREEN_SEND_SCORE) << "other keys leave the prompt playing";
}

TEST_F(SendScoreScreen, SendingStopsBeforeMadeItStarts) {
  kvtest::TempDir data;
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(data.path() + "/scores.db"));
  StartGame(service.BaseUrl() + "/", "kvx917");  // written with a trailing slash: still the service
  SendWith(2, 'Y');
  const int sending = IndexOf("play", "game\\sending_score.vgz");
  const int stopped = IndexOf("stop", "game\\sending_score.vgz");
  const int madeIt = IndexOf("playwait", "game\\made_it.vgz");
  ASSERT_GE(sending, 0);
  ASSERT_GE(madeIt, 0);
  EXPECT_TRUE(stopped > sending && stopped < madeIt)
      << "sending " << sending << ", stop " << stopped << ", made it " << madeIt;
  EXPECT_EQ(game.matchPoints, 0);
}

TEST_F(SendScoreScreen, ARefusedScoreIsKeptAndTheNotSentPhraseIsHeard) {
  kvtest::TempDir data;
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(data.path() + "/scores.db"));
  StartGame(service.BaseUrl() + "/", "wrong1");  // the service knows another key: 400
  SendWith(2, 'Y');
  EXPECT_GE(IndexOf("playwait", "game\\not_sent.vgz"), 0);
  EXPECT_LT(IndexOf("playwait", "game\\made_it.vgz"), 0);
  EXPECT_EQ(game.matchPoints, 2);
  EXPECT_EQ(game.screen, SCREEN_MAIN_MENU);
}

}  // namespace
