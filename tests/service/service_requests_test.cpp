// The service's requests and replies over real HTTP: formats, the waiting list,
// choose, and every refusal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/service_process.h"

namespace {

using kvtest::Encode;
using kvtest::RawGet;
using kvtest::ScoreTarget;
using kvtest::WaitTarget;

constexpr const char* kFirst = "127.0.0.1";
constexpr const char* kSecond = "127.0.0.2";

struct Step {
  const char* what;
  const char* source;
  std::string target;
  std::string reply;  // the exact body expected
};

// Every test gets a service of its own on a new database, and TearDown makes a clean exit with
// status 0 part of each test. SetUp reads args, so a derived fixture has to fill them in its
// constructor, which runs earlier. service is declared after dir so that its process ends before
// the folder goes.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db", args)); }
  void TearDown() override { EXPECT_EQ(service.Stop(), 0) << service.Log(); }

  std::string Get(const std::string& target, const char* source = kFirst) {
    const auto r = RawGet(service.port(), target, source);
    // An empty body is a proper answer to top2 for a player without points, so ok is what tells it
    // from a reply that never came.
    EXPECT_TRUE(r.ok) << target;
    return r.body;
  }
  void Run(const std::vector<Step>& steps) {
    for (const auto& s : steps) EXPECT_EQ(Get(s.target, s.source), s.reply) << s.what;
  }

  kvtest::TempDir dir;
  std::vector<std::string> args;
  kvtest::ServiceProcess service;
};

class ShortTimeoutTest : public ServiceTest {
 protected:
  ShortTimeoutTest() { args = {"--wait-timeout", "1"}; }
};

// One session through all six requests: each reply in the exact format the game reads.
TEST_F(ServiceTest, EveryRequestAnswersInTheGamesFormat) {
  // Encode sends the last byte as %EB, and show2 has to give back the single byte 0xEB, not a
  // two-byte UTF-8 form.
  const std::string zoe = "Zo\xeb";  // the game's 8-bit text goes back byte for byte
  // The third field of choose2 counts the pairings, 1 and then 2, and is 0 for a player who
  // chooses himself. top1 adds to a total while top2 asks for the place: bob's draw and win make 1
  // + 2 = 3 against ann's 2, which moves him from second to first. carol's loss leaves her without
  // a place.
  Run({
      {"ann waits", kFirst, WaitTarget("ann", "inst-a", "Ann", "Lee"), "0"},
      {"bob waits from the second address", kSecond, WaitTarget("bob", "inst-b", "Bob", "de la Cruz"), "0"},
      {"carol waits", kFirst, WaitTarget("carol7", "inst-c", zoe, "O'Neil & Sons"), "0"},
      {"ann sees the others in arrival order, not herself", kFirst, "/kickvox/show2.php?login=ann",
       "0|bob^Bob^de la Cruz|carol7^" + zoe + "^O'Neil & Sons|"},
      {"bob sees ann and carol", kSecond, "/kickvox/show2.php?login=bob",
       "0|ann^Ann^Lee|carol7^" + zoe + "^O'Neil & Sons|"},
      {"ann chooses bob: her login, the pairing, bob and his address", kFirst,
       "/kickvox/choose2.php?login=ann&login2=bob", "0|ann|1|bob|127.0.0.2"},
      {"bob chooses ann", kSecond, "/kickvox/choose2.php?login=bob&login2=ann", "0|bob|2|ann|127.0.0.1"},
      {"ann chooses herself: f2 equals f0", kFirst, "/kickvox/choose2.php?login=ann&login2=ann",
       "0|ann|0|ann|127.0.0.1"},
      {"bob leaves", kSecond, "/kickvox/rem2.php?login=bob", "0"},
      {"removing twice is harmless", kSecond, "/kickvox/rem2.php?login=bob", "0"},
      {"carol leaves", kFirst, "/kickvox/rem2.php?login=carol7", "0"},
      {"an empty list", kFirst, "/kickvox/show2.php?login=ann", "0|"},
      {"ann sends a win", kFirst, ScoreTarget("top1.php", "ann", "2"), "0"},
      {"ann is first on the table", kFirst, ScoreTarget("top2.php", "ann", "2"), "1"},
      {"bob sends a draw", kSecond, ScoreTarget("top1.php", "bob", "1"), "0"},
      {"bob is second", kSecond, ScoreTarget("top2.php", "bob", "1"), "2"},
      {"bob sends a win: 3 points beat ann's 2", kSecond, ScoreTarget("top1.php", "bob", "2"), "0"},
      {"bob is first", kSecond, ScoreTarget("top2.php", "bob", "2"), "1"},
      {"carol sends a loss", kFirst, ScoreTarget("top1.php", "carol7", "0"), "0"},
      {"no points: not on the table, an empty reply", kFirst, ScoreTarget("top2.php", "carol7", "0"), ""},
  });
}

// Values at their limits are taken, one byte more is refused.
TEST_F(ServiceTest, ValuesAtTheirLimitsAreTaken) {
  // The refusals test sends the same values one longer: 100 bytes for a name, 65 for an
  // installation id and seven characters for a login.
  const std::string name99(99, 'n');
  const std::string id64(64, 'f');
  Run({
      {"longest login, installation and names", kFirst, WaitTarget("abc123", id64, name99, name99), "0"},
      {"and they come back whole", kSecond, WaitTarget("z", "other", "Z", "Z"), "0"},
      {"show", kSecond, "/kickvox/show2.php?login=z", "0|abc123^" + name99 + "^" + name99 + "|"},
      {"a 99-byte profile text", kFirst, ScoreTarget("top1.php", "abc123", "1", name99, name99), "0"},
  });
}

class ManyLoginsTest : public ServiceTest {
 protected:
  // The test binds 61 new logins from one address, so both hourly limits are switched off.
  ManyLoginsTest() { args = kvtest::kManyLogins; }
};

// The list is cut at whole records so the game's 10000-byte buffer never ends inside one.
TEST_F(ManyLoginsTest, LongListsEndOnAWholeRecord) {
  const std::string name(99, 'x');
  // A record is the login, two names of 99 bytes and three separators: 203 bytes for p0 to p9 and
  // 204 for the rest. With the leading "0|" all sixty would take 2 + 2030 + 10200 = 12232 bytes,
  // well over the buffer, so the list must be cut.
  for (int i = 0; i < 60; ++i)
    ASSERT_EQ(Get(WaitTarget("p" + std::to_string(i), "i" + std::to_string(i), name, name)), "0");
  ASSERT_EQ(Get(WaitTarget("me", "mine", "Me", "Me")), "0");
  const std::string list = Get("/kickvox/show2.php?login=me");
  // In arrival order 49 records fit: 2 + 10 * 203 + 39 * 204 = 9988 bytes, and one more would make
  // 10192. The upper bound catches a list that is too long, the lower one a list cut too early.
  EXPECT_LE(list.size(), 9999u);
  EXPECT_GT(list.size(), 9000u);
  ASSERT_TRUE(list.starts_with("0|"));
  EXPECT_EQ(list.back(), '|');
  // Every record is whole: login, then both 99-byte names.
  const std::string names = "^" + name + "^" + name;
  std::size_t records = 0;
  for (std::size_t at = 2; at < list.size(); ++records) {
    const auto end = list.find('|', at);
    const std::string record = list.substr(at, end - at);
    const auto caret = record.find('^');
    EXPECT_EQ(record.substr(caret), names) << record;
    at = end + 1;
  }
  EXPECT_GT(records, 40u);
}

// Entries leave the list by remove, come back by wait, and keep their place when refreshed.
TEST_F(ShortTimeoutTest, WaitingListLifecycle) {
  // A repeated wait changes the names in place, hence Anew still before bob, while leaving and
  // waiting again makes a new entry at the end. A player off the list cannot be chosen, even
  // though his login stays bound.
  Run({
      {"ann waits", kFirst, WaitTarget("ann", "a", "Ann", "A"), "0"},
      {"bob waits", kFirst, WaitTarget("bob", "b", "Bob", "B"), "0"},
      {"cy waits", kSecond, WaitTarget("cy", "c", "Cy", "C"), "0"},
      {"ann refreshes: her place stays", kFirst, WaitTarget("ann", "a", "Ann", "Anew"), "0"},
      {"cy sees both", kSecond, "/kickvox/show2.php?login=cy", "0|ann^Ann^Anew|bob^Bob^B|"},
      {"ann leaves", kFirst, "/kickvox/rem2.php?login=ann", "0"},
      {"cy sees bob", kSecond, "/kickvox/show2.php?login=cy", "0|bob^Bob^B|"},
      {"choosing ann now is refused", kSecond, "/kickvox/choose2.php?login=cy&login2=ann",
       "error: partner ann is not waiting"},
      {"ann comes back at the end", kFirst, WaitTarget("ann", "a", "Ann", "A"), "0"},
      {"cy sees bob then ann", kSecond, "/kickvox/show2.php?login=cy", "0|bob^Bob^B|ann^Ann^A|"},
  });
  // Without a wait request for longer than the time-out (1 s here) everyone leaves.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  // cy has timed out as well and has to wait again before he can be seen. bob's request at the end
  // shows that the time-out clears the list entry only: he still gets an answer from his address
  // without a new wait.
  Run({
      {"cy refreshes", kSecond, WaitTarget("cy", "c", "Cy", "C"), "0"},
      {"the others have timed out", kSecond, "/kickvox/show2.php?login=cy", "0|"},
      {"a timed-out player cannot be chosen", kSecond, "/kickvox/choose2.php?login=cy&login2=bob",
       "error: partner bob is not waiting"},
      {"bob's login still works from his address", kFirst, "/kickvox/show2.php?login=bob", "0|cy^Cy^C|"},
  });
}

// choose answers the partner's address as seen on his latest wait, also after he moved.
TEST_F(ServiceTest, ChooseAnswersThePartnersLatestAddress) {
  // The installation id h stays the same, so a wait from another address is a move and not a
  // refusal. It rebinds host to .1: choose2 gives the new address at once, the pairing count goes
  // on from 1 to 2, and requests for host from .2 are refused.
  Run({
      {"host waits from .2", kSecond, WaitTarget("host", "h", "H", "H"), "0"},
      {"guest waits", kFirst, WaitTarget("guest", "g", "G", "G"), "0"},
      {"guest chooses host", kFirst, "/kickvox/choose2.php?login=guest&login2=host", "0|guest|1|host|127.0.0.2"},
      {"host moves to .1", kFirst, WaitTarget("host", "h", "H", "H"), "0"},
      {"guest chooses host again", kFirst, "/kickvox/choose2.php?login=guest&login2=host", "0|guest|2|host|127.0.0.1"},
      {"the old address no longer speaks for host", kSecond, "/kickvox/show2.php?login=host",
       "error: login host is bound to another address"},
  });
}

// Every refusal is an answer that does not start with "0" (nor, for top2, with a
// place), and changes nothing.
TEST_F(ServiceTest, RefusalsDoNotStartWithZeroAndChangeNothing) {
  ASSERT_EQ(Get(WaitTarget("ann", "inst-a", "Ann", "Lee")), "0");
  ASSERT_EQ(Get(WaitTarget("bob", "inst-b", "Bob", "Brown"), kSecond), "0");
  const std::string big(100, 'x');
  // A complete and valid rest of a score request, so that in the case using it only the id is
  // wrong.
  const std::string ok =
      "&first_name=A&last_name=B&addr=a&country=ann&level=1&d_level=3&score=" + kvtest::ScrambledScore("1");
  // A case should break one rule only, or it could pass for another reason: the level of 100 and
  // the difficulty of -1 come with a properly scrambled score, and the '|' and '^' are encoded in
  // the target, so it is the decoded name that is refused. INST-A shows that installation ids are
  // compared with their case.
  const struct {
    const char* what;
    const char* source;
    std::string target;
  } cases[] = {
      {"another installation's login", kFirst, WaitTarget("ann", "inst-x", "Eve", "Evil")},
      {"the same installation id with another case", kFirst, WaitTarget("ann", "INST-A", "Ann", "Lee")},
      {"show from another address", kSecond, "/kickvox/show2.php?login=ann"},
      {"choose from another address", kSecond, "/kickvox/choose2.php?login=ann&login2=bob"},
      {"remove from another address", kSecond, "/kickvox/rem2.php?login=ann"},
      {"show of an unknown login", kFirst, "/kickvox/show2.php?login=nobody"},
      {"remove of an unknown login", kFirst, "/kickvox/rem2.php?login=nobody"},
      {"choose of someone not waiting", kFirst, "/kickvox/choose2.php?login=ann&login2=nobody"},
      {"upper-case login", kFirst, WaitTarget("Ann", "inst-a", "Ann", "Lee")},
      {"seven-character login", kFirst, WaitTarget("abcdefg", "i", "A", "B")},
      {"empty login", kFirst, WaitTarget("", "i", "A", "B")},
      {"login with a quote", kFirst, "/kickvox/show2.php?login=a%27--"},
      {"login2 too long", kFirst, "/kickvox/choose2.php?login=ann&login2=abcdefg"},
      {"installation id of 65 characters", kFirst, WaitTarget("new", std::string(65, 'f'), "A", "B")},
      {"installation id with a space inside", kFirst, WaitTarget("new", "a b", "A", "B")},
      {"first name of 100 bytes", kFirst, WaitTarget("new", "i", big, "B")},
      {"last name of 100 bytes", kFirst, WaitTarget("new", "i", "A", big)},
      {"a '|' in a name", kFirst, WaitTarget("new", "i", "A|B", "C")},
      {"a '^' in a name", kFirst, WaitTarget("new", "i", "A^B", "C")},
      {"a control character in a name", kFirst, WaitTarget("new", "i", "A\nB", "C")},
      {"keys without the template's spaces", kFirst, "/kickvox/wait2.php?login=new&user_id=i&f_name=A&l_name=B"},
      {"a missing key", kFirst, "/kickvox/wait2.php?login=new%20&%20user_id=i%20&f_name=A%20"},
      {"score 3", kFirst, ScoreTarget("top1.php", "ann", "3")},
      {"score -1", kFirst, ScoreTarget("top1.php", "ann", "-1")},
      {"score 10", kFirst, ScoreTarget("top1.php", "ann", "10")},
      {"score 01", kFirst, ScoreTarget("top1.php", "ann", "01")},
      {"score not a number", kFirst, ScoreTarget("top1.php", "ann", "x")},
      {"score unscrambled (another key)", kFirst,
       "/kickvox/top1.php?id=ann&first_name=A&last_name=B&addr=a&country=ann&level=1&d_level=3&score=2"},
      {"empty score", kFirst,
       "/kickvox/top1.php?id=ann&first_name=A&last_name=B&addr=a&country=ann&level=1&d_level=3&score="},
      {"score key missing", kFirst,
       "/kickvox/top1.php?id=ann&first_name=A&last_name=B&addr=a&country=ann&level=1&d_level=3"},
      {"level of three digits", kFirst,
       "/kickvox/top1.php?id=ann&first_name=A&last_name=B&addr=a&country=ann&level=100&d_level=3&score=" +
           kvtest::ScrambledScore("1")},
      {"negative difficulty", kFirst,
       "/kickvox/top1.php?id=ann&first_name=A&last_name=B&addr=a&country=ann&level=1&d_level=-1&score=" +
           kvtest::ScrambledScore("1")},
      {"bad id", kFirst, "/kickvox/top1.php?id=ANN" + ok},
      {"first name of 100 bytes in a score", kFirst, ScoreTarget("top1.php", "ann", "1", big, "B")},
      {"e-mail of 100 bytes", kFirst,
       "/kickvox/top1.php?id=ann&first_name=A&last_name=B&addr=" + big +
           "&country=ann&level=1&d_level=3&score=" + kvtest::ScrambledScore("1")},
      {"top2 with a bad score", kFirst, ScoreTarget("top2.php", "ann", "9")},
      {"an unknown path", kFirst, "/kickvox/top3.php?id=ann"},
      {"a URL longer than the server takes", kFirst, "/kickvox/show2.php?login=ann&pad=" + std::string(9000, 'p')},
  };
  for (const auto& c : cases) {
    const auto r = RawGet(service.port(), c.target, c.source);
    // A dropped connection is no refusal, so ASSERT stops here: even a target of over 9000
    // characters has to get a reply with a status and a body.
    ASSERT_TRUE(r.ok) << c.what;
    EXPECT_GE(r.status, 400) << c.what;
    EXPECT_FALSE(r.body.empty()) << c.what;
    if (!r.body.empty()) {
      EXPECT_NE(r.body[0], '0') << c.what << ": " << r.body;
      EXPECT_FALSE(r.body[0] >= '1' && r.body[0] <= '9') << c.what << ": " << r.body;
    }
  }
  // Nothing moved: ann and bob still wait as before, ann from her first address, and no score was stored.
  Run({
      {"bob still sees ann as she registered", kSecond, "/kickvox/show2.php?login=bob", "0|ann^Ann^Lee|"},
      {"ann still speaks from her address", kFirst, "/kickvox/show2.php?login=ann", "0|bob^Bob^Brown|"},
      {"no score reached the table", kFirst, ScoreTarget("top2.php", "ann", "1"), ""},
  });
  // The log names paths and outcomes but never an installation id or a query.
  const std::string log = service.Log();
  // These texts were all sent during this test, in accepted or refused requests, so finding none
  // of them means the log leaves them out.
  EXPECT_EQ(log.find("inst-a"), std::string::npos);
  EXPECT_EQ(log.find("inst-x"), std::string::npos);
  EXPECT_EQ(log.find("score="), std::string::npos);
  // A line that has to be there, so the checks above cannot pass on an empty log.
  EXPECT_NE(log.find("/kickvox/wait2.php 403 refused: login ann belongs to another installation"), std::string::npos);
  // A path cannot add a line of its own to the log.
  ASSERT_TRUE(RawGet(service.port(), "/kickvox/x%0A2026-01-01T00:00:00Z%20forged").ok);
  // %0A and %20 decode to a line break and a space. The search text begins with the line break, so
  // the words may appear inside a log line but not at the start of one.
  EXPECT_EQ(service.Log().find("\n2026-01-01T00:00:00Z forged"), std::string::npos);
}

// Logins and their installations outlive a restart; the waiting list does not.
TEST_F(ServiceTest, LoginBindingSurvivesARestart) {
  ASSERT_EQ(Get(WaitTarget("ann", "inst-a", "Ann", "Lee")), "0");
  // The first run has to end before the next one opens the same database. The new run may have
  // another port, which Get reads anew at each call.
  ASSERT_EQ(service.Stop(), 0);
  ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db"));
  // No wait from ann's own installation has come since the restart, so the installation and the
  // address behind these refusals come from the database.
  EXPECT_EQ(Get(WaitTarget("ann", "inst-x", "Eve", "E")), "error: login ann belongs to another installation");
  EXPECT_EQ(Get("/kickvox/show2.php?login=ann", kSecond), "error: login ann is bound to another address");
  EXPECT_EQ(Get("/kickvox/show2.php?login=ann"), "0|");
}

}  // namespace
