// A score the service does not store is never thrown away: every reply but "stored"
// (its 400, 403 and 404 refusals as much as a 5xx or silence) keeps matchPoints and
// plays the not-sent phrase, and the result is not asked for.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/profile/profile.h"
#include "game/profile/score_submit.h"
#include "game/shell/game_state.h"
#include "game/shell/settings.h"
#include "tests/service/service_process.h"
#include "tests/support/fake_http.h"

namespace {

// Answers every request with one status and counts the requests.
class FixedReply : public kvtest::FakeHttp {
 public:
  explicit FixedReply(int status)
      : FakeHttp([status](const std::string&) {
          return std::pair{status, std::string("error: refused")};
        }) {}
  [[nodiscard]] int Requests() { return static_cast<int>(Targets().size()); }
};

class ScoreRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    game.gameDir = dir.path() + "/";
    game.configDir = game.gameDir;
    game.playerLogin = "ann";
    SettingsLoad(game.gameDir);  // this installation's identity, as start-up makes it
    game.level = 1;
    game.difficulty = 3;
  }
  void Profile(const std::string& text) {
    ASSERT_TRUE(profile::ProfileSave(game.gameDir, text));
    ASSERT_TRUE(profile::ProfileLoadLogin(game.gameDir, game.playerLogin));
  }
  // Submits 2 points; the points must stay and the not-sent phrase be heard.
  void ExpectKept(const std::string& baseUrl, const std::string& key, const std::string& what) {
    game.matchPoints = 2;
    SubmitAnswer answer{};
    EXPECT_FALSE(SubmitScoreTo(baseUrl, key, sounds, &answer)) << what;
    EXPECT_EQ(answer, SubmitAnswer::kNotSent) << what;
    EXPECT_EQ(game.matchPoints, 2) << what;
  }

  kvtest::TempDir dir;
  std::array<SoundHandle, kSendScoreSoundCount> sounds{};
};

TEST_F(ScoreRefusal, TheRealServicesRefusalsKeepThePoints) {
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db"));
  Profile("Ann\nLee\nann@example.org\nann");
  ExpectKept(service.BaseUrl(), "zzzzzz", "400: a score scrambled with another key");
  ExpectKept(service.BaseUrl() + "/elsewhere", "kvx917", "404: a path the service does not know");
  Profile("Ann\tMarie\nLee\nann@example.org\nann");
  ExpectKept(service.BaseUrl(), "kvx917", "400: a tab in the first name");
  // The same player with a clean profile is stored at once: the refusals were the profile's.
  Profile("Ann\nLee\nann@example.org\nann\r\n");
  game.matchPoints = 2;
  SubmitAnswer answer{};
  EXPECT_TRUE(SubmitScoreTo(service.BaseUrl(), "kvx917", sounds, &answer));
  EXPECT_EQ(game.matchPoints, 0);
  EXPECT_EQ(service.Stop(), 0);
}

TEST_F(ScoreRefusal, EveryOtherStatusKeepsThePointsAndAsksNothingMore) {
  Profile("Ann\nLee\nann@example.org\nann");
  for (int status : {400, 403, 404, 500, 503, 302, 204}) {
    FixedReply fake(status);
    ExpectKept(fake.BaseUrl(), "kvx917", "status " + std::to_string(status));
    EXPECT_EQ(fake.Requests(), 3) << "waiting list in and out, the score, no result request after status " << status;
  }
  kvtest::ServiceProcess gone;  // started and stopped: nothing answers on its port
  ASSERT_TRUE(gone.Start(dir.path() + "/gone.db"));
  const std::string url = gone.BaseUrl();
  ASSERT_EQ(gone.Stop(), 0);
  ExpectKept(url, "kvx917", "no service");
}

}  // namespace
