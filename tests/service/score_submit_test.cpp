// The game's score submission against the real service and against a scripted
// one: the request it builds, the phrase the player hears, and when matchPoints clears.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "common/profile/profile.h"
#include "game/profile/score_submit.h"
#include "game/shell/game_state.h"
#include "game/shell/settings.h"
#include "tests/service/service_process.h"
#include "tests/support/fake_http.h"

namespace {

// A service that answers top1 with the submit status (and "0") and every other request
// with the result body, recording each request's target.
class ScriptedService : public kvtest::FakeHttp {
 public:
  ScriptedService(int submitStatus, std::string resultBody)
      : FakeHttp([submitStatus, result = std::move(resultBody)](const std::string& target) {
          if (target.find("/top1.php") != std::string::npos) return std::pair{submitStatus, std::string("0")};
          return std::pair{200, result};
        }) {}
};

class SubmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    game.gameDir = dir.path() + "/";
    game.configDir = game.gameDir;
    game.playerLogin = "ann";
    game.level = 1;
    game.difficulty = 3;
    game.matchPoints = 2;
  }
  void WriteProfile(const std::string& first, const std::string& last) {
    ASSERT_TRUE(profile::ProfileSave(game.gameDir, profile::ProfileJoin({first, last, "ann@example.org", "ann"})));
  }
  bool Submit(const std::string& baseUrl, SubmitAnswer& answer) {
    return SubmitScoreTo(baseUrl, "kvx917", sounds, &answer);
  }

  kvtest::TempDir dir;
  std::array<SoundHandle, kSendScoreSoundCount> sounds{};
};

TEST(ScoreScramble, EachByteGetsItsKeyByteInTurn) {
  const struct {
    int32_t points;
    std::string key, out;
  } cases[] = {
      {2, "kvx917", "\x9d"},                                // one byte, first key byte only: '2' + 'k'
      {12, "kvx917", "\x9c\xa8"},                           // '1' + 'k', '2' + 'v'
      {-1, "kvx917", "\x98\xa7"},                           // the sign is scrambled too
      {1234567, "kvx917", "\x9c\xa8\xab\x6d\x66\x6d\xa2"},  // the seventh byte takes 'k' again
      {2, std::string("\xff\0\0\0\0\0", 6), "1"},           // modulo 256
  };
  for (const auto& c : cases) EXPECT_EQ(ScrambleScore(c.points, c.key), c.out) << c.points;
}

// The exact request of the game: values percent-encoded, the score scrambled, and
// the result request the same with top2.php.
TEST_F(SubmitTest, RequestsCarryTheProfileAndTheScrambledScore) {
  WriteProfile("Zo\xeb", "de la Cruz&Co");
  ScriptedService fake(200, "1");
  SubmitAnswer answer{};
  ASSERT_TRUE(Submit(fake.BaseUrl(), answer));
  const std::string query =
      "?id=ann&first_name=Zo%EB&last_name=de%20la%20Cruz%26Co&addr=ann%40example.org&country=ann"
      "&level=1&d_level=3&score=%9D";
  // The service takes a score only from where this installation last waited: in and out first.
  const std::string wait = "/kickvox/wait2.php?login=ann%20&%20user_id=" + GameSettings().installationId +
                           "%20&f_name=Zo%EB%20&l_name=de%20la%20Cruz%26Co";
  EXPECT_EQ(fake.Targets(), (std::vector<std::string>{wait, "/kickvox/rem2.php?login=ann", "/kickvox/top1.php" + query,
                                                      "/kickvox/top2.php" + query}));
}

// What the player hears for each result reply; the score counts as sent in every case.
TEST_F(SubmitTest, ResultReplyChoosesThePhrase) {
  WriteProfile("Ann", "Lee");
  const struct {
    std::string reply;
    SubmitAnswer heard;
  } cases[] = {
      {"", SubmitAnswer::kNotEnough}, {"1", SubmitAnswer::kMadeIt},    {"97", SubmitAnswer::kMadeIt},
      {"0", SubmitAnswer::kNothing},  {"0|x", SubmitAnswer::kNothing}, {"error: x", SubmitAnswer::kNothing},
      {" 1", SubmitAnswer::kNothing},
  };
  for (const auto& c : cases) {
    game.matchPoints = 2;
    ScriptedService fake(200, c.reply);
    SubmitAnswer answer{};
    EXPECT_TRUE(Submit(fake.BaseUrl(), answer)) << c.reply;
    EXPECT_EQ(answer, c.heard) << "reply \"" << c.reply << "\"";
    EXPECT_EQ(game.matchPoints, 0) << c.reply;
  }
}

// Against the real service: a win reaches the table and "made_it" is the answer.
TEST_F(SubmitTest, AWinReachesTheRealTable) {
  WriteProfile("Ann", "Lee");
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db"));
  // The service counts scores of logins that have waited from the same address.
  for (const char* login : {"ann", "bob"})
    ASSERT_EQ(kvtest::RawGet(service.port(), kvtest::WaitTarget(login, std::string("inst-") + login, "W", "W")).body,
              "0");
  SubmitAnswer answer{};
  EXPECT_TRUE(Submit(service.BaseUrl(), answer));
  EXPECT_EQ(answer, SubmitAnswer::kMadeIt);
  EXPECT_EQ(game.matchPoints, 0);
  const auto page = kvtest::RawGet(service.port(), "/kickvox/scores");
  EXPECT_NE(page.body.find("<th scope=\"row\">Ann Lee</th><td>ann</td><td class=\"n\">2</td>"), std::string::npos)
      << page.body;
  // A score of 0 is stored but makes no place: the service answers empty, "not_enough".
  game.matchPoints = 0;
  game.playerLogin = "bob";
  WriteProfile("Bob", "Nil");
  EXPECT_TRUE(Submit(service.BaseUrl(), answer));
  EXPECT_EQ(answer, SubmitAnswer::kNotEnough);
  EXPECT_EQ(service.Stop(), 0);
}

// The score stays to be sent again when it did not reach a working service.
TEST_F(SubmitTest, UndeliveredScoreKeepsMatchPoints) {
  WriteProfile("Ann", "Lee");
  SubmitAnswer answer{};
  {
    kvtest::ServiceProcess service;  // started and stopped: its port is dead now
    ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db"));
    const std::string url = service.BaseUrl();
    ASSERT_EQ(service.Stop(), 0);
    EXPECT_FALSE(Submit(url, answer));
    EXPECT_EQ(answer, SubmitAnswer::kNotSent) << "the player hears that the score was not sent";
    EXPECT_EQ(game.matchPoints, 2);
  }
  ScriptedService failing(500, "1");
  EXPECT_FALSE(Submit(failing.BaseUrl(), answer));
  EXPECT_EQ(game.matchPoints, 2);
  EXPECT_EQ(failing.Targets().size(), 3u) << "no result request after a failed submit";
}

// Without a profile nothing is sent: "say_config_first", matchPoints kept.
TEST_F(SubmitTest, NoProfileSaysConfigFirst) {
  ScriptedService fake(200, "1");
  SubmitAnswer answer{};
  EXPECT_FALSE(Submit(fake.BaseUrl(), answer));
  EXPECT_EQ(answer, SubmitAnswer::kSayConfigFirst);
  EXPECT_EQ(game.matchPoints, 2);
  EXPECT_TRUE(fake.Targets().empty());
}

// SubmitScore takes the service and the key from settings.ini.
TEST_F(SubmitTest, SubmitScoreUsesTheSettings) {
  WriteProfile("Ann", "Lee");
  ScriptedService fake(200, "1");
  std::ofstream(game.gameDir + kSettingsFileName) << "serviceUrl = " << fake.BaseUrl() << "\nscoreKey = abcdef\n";
  SettingsLoad(game.gameDir);
  ASSERT_EQ(GameSettings().serviceUrl, fake.BaseUrl());
  EXPECT_TRUE(SubmitScore(sounds));
  ASSERT_EQ(fake.Targets().size(), 4u);
  EXPECT_TRUE(fake.Targets()[2].ends_with("&score=%93")) << fake.Targets()[2];  // '2' + 'a'
  EXPECT_EQ(game.matchPoints, 0);
}

}  // namespace
