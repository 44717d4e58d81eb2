// The send-score screen's answers: "sending" gives way before "made it" starts, and a
// score the service refuses is kept, with the not-sent phrase heard.
#include <gtest/gtest.h>

#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "tests/screens/menu_fixture.h"
#include "tests/service/service_process.h"

namespace {

// Drives the game through its window entry points and judges it by the recorded trace. StartGame
// has to run before Send, and also before TearDown, which calls OnDestroy.
class SendScoreAnswer : public ::testing::Test {
 protected:
  // The settings and the trace sink are in place before OnInitDialog, so the start already runs
  // with them. A slash is added to serviceUrl here, so callers pass it without one.
  void StartGame(const std::string& serviceUrl, const std::string& scoreKey) {
    testkit::WriteMenuFiles(dir);
    dir.WriteText("settings.ini", "serviceUrl = " + serviceUrl + "/\nscoreKey = " + scoreKey + "\n");
    ResetGameState();
    platform::VirtualReset(dir.path(), 1);
    platform::TraceSetSink([this](const std::string& line) { trace.push_back(testkit::ParseTraceLine(line)); });
    OnInitDialog();
    OnPaint();
    Key(17);  // skip the intro
  }
  // The sink captures this fixture, so it is removed before the fixture goes away, but after
  // OnDestroy, whose events can still be recorded.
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
  // Picks the menu entry by index, opens it with Enter (13) and confirms with Y. A failed ASSERT
  // leaves just this helper, and the calling test carries on.
  void Send(int points) {
    game.matchPoints = points;
    game.mainMenuIndex = 6;
    Key(13);
    ASSERT_EQ(game.screen, SCREEN_SEND_SCORE);
    Key('Y');
  }
  // Gives the position of the first matching trace line, or -1. Lines are stored as they arrive,
  // so a smaller index means an earlier event.
  int IndexOf(const std::string& ev, const std::string& name) const {
    for (std::size_t i = 0; i < trace.size(); ++i)
      if (trace[i].ev == ev && trace[i].Str("name") == name) return static_cast<int>(i);
    return -1;
  }
  testkit::GameDir dir;
  std::vector<testkit::TraceLine> trace;
};

TEST_F(SendScoreAnswer, SendingStopsBeforeMadeItStarts) {
  kvtest::TempDir data;
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(data.path() + "/scores.db"));
  StartGame(service.BaseUrl(), "kvx917");  // written with a trailing slash: still the service
  Send(2);
  const int sending = IndexOf("play", "game\\sending_score.vgz");
  const int stopped = IndexOf("stop", "game\\sending_score.vgz");
  const int madeIt = IndexOf("playwait", "game\\made_it.vgz");
  ASSERT_GE(sending, 0);
  ASSERT_GE(madeIt, 0);
  // A missing stop is -1 and fails the first comparison, since sending is at least 0 here. Indexes
  // 10, 12 and 15 would pass; 10, 16 and 15 would not.
  EXPECT_TRUE(stopped > sending && stopped < madeIt) << "sending " << sending << ", stop " << stopped
                                                       << ", made it " << madeIt;
  EXPECT_EQ(game.matchPoints, 0);
}

TEST_F(SendScoreAnswer, ARefusedScoreIsKeptAndTheNotSentPhraseIsHeard) {
  kvtest::TempDir data;
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(data.path() + "/scores.db"));
  StartGame(service.BaseUrl(), "wrong1");  // the service knows another key: 400
  Send(2);
  EXPECT_GE(IndexOf("playwait", "game\\not_sent.vgz"), 0);
  // Below 0 means that no such event was recorded at all.
  EXPECT_LT(IndexOf("playwait", "game\\made_it.vgz"), 0);
  EXPECT_EQ(game.matchPoints, 2);
  EXPECT_EQ(game.screen, SCREEN_MAIN_MENU);
}

}  // namespace
