// The speech relay Voxlink as a real process beside a stand-in game titled "Kickvox"
// that runs the game's side of the protocol (RelayStart, RelaySpeak, RelaySilence, RelayStop).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/posix/registry_wire.h"
#include "platform/registry.h"
#include "tests/support/read_all.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;
using namespace kvtest;

namespace {

const std::string kBin = KV_BINARY_DIR;

class RelayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(EnsurePrivateDisplay()); }

  void SetUp() override {
    char tmpl[] = "/tmp/kvrelay.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    ::chmod(root.c_str(), 0711);  // another user may pass through (the other-user test)
    fs::create_directory(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    fs::create_directory(root / "game");
    // A link in a folder of the test's own lets a test rename the relay without touching the built
    // program.
    fs::create_symlink(kBin + "/game/Voxlink", root / "game" / "Voxlink");
    log = root / "speech.log";
    ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("KICKVOX_TEST_SPEECH_LOG", log.c_str(), 1);
    ::unsetenv("KICKVOX_TEST_SPEECH_WAV");
  }

  void TearDown() override {
    if (game.pid > 0) {
      WriteLine(game, "quit");
      if (!WaitExit(game, 3000)) Kill(game);
    }
    Kill(game);
    // The game launches the relay, so it is tracked by process id and ended separately. The check
    // for a positive id matters: kill with 0 would signal the test's own process group.
    if (relayPid > 0 && ProcessAlive(relayPid)) ::kill(relayPid, SIGKILL);
    fs::remove_all(root);
  }

  void StartGame() {
    game = Spawn({kBin + "/tests/kv_fake_game", (root / "game").string() + "/"});
    ASSERT_TRUE(WaitForLine(game, "ready", 5000));
  }

  // RelayStart with no relay running: Voxlink is launched and announces itself.
  void StartRelay() {
    StartGame();
    ASSERT_TRUE(WriteLine(game, "start"));
    // RelayStart returns before the new relay has announced itself, so the game knows no window
    // yet. Code 1 brings the handle, and the next line then reads "known".
    ASSERT_TRUE(WaitForLine(game, "started none", 3000));
    ASSERT_TRUE(WaitForLine(game, "notify 1 known", 5000)) << "no code 1 from the relay";
    platform::WindowHandle relay = platform::FindWindowByTitle("Kickvox speech");
    ASSERT_NE(relay, 0u);
    // The handle carries the owner's process id above its low 24 bits: 4242 * 16777216 + 1 shifted
    // right by 24 gives 4242.
    relayPid = static_cast<pid_t>(relay >> 24);
  }

  // Waits until the speech log holds expected (the whole log so far).
  bool WaitForLog(const std::string& expected, int timeoutMs = 5000) {
    const long deadline = NowMs() + timeoutMs;
    // The whole log must match, so an unexpected extra line keeps this waiting until it times out.
    while (ReadAll(log) != expected) {
      if (NowMs() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  fs::path root, log;
  Child game;
  pid_t relayPid = 0;
};

TEST_F(RelayTest, AnnouncesSpeaksTheClipboardTextAndQuitsOnCode2) {
  StartRelay();
  ASSERT_TRUE(WriteLine(game, "speak Hello from the game"));
  ASSERT_TRUE(WaitForLine(game, "spoke", 2000));
  EXPECT_TRUE(WaitForLog("say Hello from the game\n")) << ReadAll(log);
  ASSERT_TRUE(WriteLine(game, "speak Ça va, Zoë?"));
  EXPECT_TRUE(WaitForLog("say Hello from the game\ncut Hello from the game\nsay Ça va, Zoë?\n")) << ReadAll(log);

  ASSERT_TRUE(WriteLine(game, "stop"));
  EXPECT_TRUE(WaitForLine(game, "notify 0 none", 3000)) << "no closing notice";
  EXPECT_TRUE(WaitProcessGone(relayPid, 3000));
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox speech"), 0u);
}

TEST_F(RelayTest, ThePlayersClipboardComesBackOnceTheRelayHasReadTheText) {
  StartRelay();
  ASSERT_TRUE(WriteLine(game, "copy my own notes"));
  ASSERT_TRUE(WaitForLine(game, "copied", 2000));
  ASSERT_TRUE(WriteLine(game, "speak Your partner wrote"));
  ASSERT_TRUE(WaitForLine(game, "spoke", 6000));
  EXPECT_TRUE(WaitForLog("say Your partner wrote\n")) << ReadAll(log);
  ASSERT_TRUE(WriteLine(game, "clipboard"));
  EXPECT_TRUE(WaitForLine(game, "clipboard my own notes", 2000));
  // Two requests in a row (the second may arrive while the first waits for the relay):
  // the last one is spoken and the player's text is back after both.
  ASSERT_TRUE(WriteLine(game, "speak one"));
  ASSERT_TRUE(WriteLine(game, "speak two"));
  ASSERT_TRUE(WaitForLine(game, "spoke", 6000));
  ASSERT_TRUE(WaitForLine(game, "spoke", 6000));
  const std::string spoken = ReadAll(log);
  // "say two\n" is 8 characters. Only the end is compared, because the log may or may not show
  // "one" being spoken first.
  EXPECT_EQ(spoken.substr(spoken.size() - 8), "say two\n") << spoken;
  ASSERT_TRUE(WriteLine(game, "clipboard"));
  EXPECT_TRUE(WaitForLine(game, "clipboard my own notes", 2000));
}

TEST_F(RelayTest, SecondRequestCutsOffTheFirstAndSilenceWaitsForTheRelay) {
  StartRelay();
  const std::string first = "The home team attacks on the left wing and the crowd rises";
  ASSERT_TRUE(WriteLine(game, "speak " + first));
  ASSERT_TRUE(WaitForLog("say " + first + "\n")) << ReadAll(log);
  ASSERT_TRUE(WriteLine(game, "speak Goal"));
  ASSERT_TRUE(WaitForLog("say " + first + "\ncut " + first + "\nsay Goal\n")) << ReadAll(log);

  // RelaySilence returns only after the relay has pasted and spoken the single space.
  ASSERT_TRUE(WriteLine(game, "silence"));
  ASSERT_TRUE(WaitForLine(game, "silenced", 6000));
  // Read at once and not with WaitForLog, which would hide a RelaySilence that returned too early.
  // The last line has two spaces: the one after "say" and the one that was spoken.
  EXPECT_EQ(ReadAll(log), "say " + first + "\ncut " + first + "\nsay Goal\ncut Goal\nsay  \n");
}

TEST_F(RelayTest, EndsWithinTenSecondsAfterTheGameWindowHasGone) {
  StartRelay();
  ASSERT_TRUE(WriteLine(game, "quit"));  // the game ends without code 2
  ASSERT_TRUE(WaitExit(game, 3000));
  const long gone = NowMs();
  // Ten seconds for the relay to notice, plus three of slack.
  EXPECT_TRUE(WaitProcessGone(relayPid, 13000));
  std::printf("relay ended %ld ms after the game window went\n", NowMs() - gone);
}

TEST_F(RelayTest, StartedWithoutGameWindowEndsAtOnce) {
  Child relay = Spawn({kBin + "/game/Voxlink"});
  const long start = NowMs();
  // Starts at -1 so that a wait that times out cannot pass for exit code 0.
  int code = -1;
  EXPECT_TRUE(WaitExit(relay, 5000, &code));
  Kill(relay);
  std::printf("relay without a game window ended after %ld ms\n", NowMs() - start);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(fs::exists(log)) << "it prepared a voice it never needed";
}

TEST_F(RelayTest, NoVoiceMeansCodeZeroAndTheRelayEnds) {
  ::setenv("KICKVOX_TEST_SPEECH_LOG", (root / "missing" / "speech.log").c_str(), 1);
  // The log path now lies in a folder that does not exist, so the voice cannot open it. StartRelay
  // is not used because it insists on code 1.
  StartGame();
  ASSERT_TRUE(WriteLine(game, "start"));
  ASSERT_TRUE(WaitForLine(game, "notify 0 none", 5000));
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox speech"), 0u);
}

TEST_F(RelayTest, StartTakesARunningRelayInsteadOfLaunchingAnother) {
  StartRelay();
  ASSERT_TRUE(WriteLine(game, "start"));
  ASSERT_TRUE(WaitForLine(game, "started known", 3000));
  // Gives a wrongly launched second relay time to publish its socket before the files are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::size_t sockets = 0;
  for (const auto& entry : fs::directory_iterator(root / "run" / "kickvox")) {
    (void)entry;
    ++sockets;
  }
  EXPECT_EQ(sockets, 2u) << "one game window and one relay window";
}

TEST_F(RelayTest, ParkedRelayIsNotLaunched) {
  fs::rename(root / "game" / "Voxlink", root / "game" / "Voxlink1");
  StartGame();
  ASSERT_TRUE(WriteLine(game, "start"));
  ASSERT_TRUE(WaitForLine(game, "started none", 3000));
  // "started none" is also what a normal launch prints, so the missing notice is what shows that
  // nothing was started.
  EXPECT_FALSE(WaitForLine(game, "notify", 1500));
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox speech"), 0u);
}

TEST_F(RelayTest, EspeakRendersRealAudio) {
  ::unsetenv("KICKVOX_TEST_SPEECH_LOG");
  const fs::path wav = root / "speech.wav";
  ::setenv("KICKVOX_TEST_SPEECH_WAV", wav.c_str(), 1);
  StartRelay();
  ASSERT_TRUE(WriteLine(game, "speak Goal for the home team"));
  // Half a second of speech at least, and not silence.
  std::string data;
  const long deadline = NowMs() + 5000;
  // 44 bytes of WAV header, then 22050 bytes, which are 11025 samples of 16 bits: half a second at
  // 22050 samples a second.
  while ((data = ReadAll(wav)).size() < 44 + 22050 && NowMs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(data.size(), 44u + 22050u);
  ASSERT_EQ(data.compare(0, 4, "RIFF"), 0);
  const auto* samples = reinterpret_cast<const int16_t*>(data.data() + 44);
  const std::size_t count = (data.size() - 44) / 2;
  double sum = 0;
  // Squared as doubles because two samples of -32768 already add up to 2147483648, one more than a
  // 32-bit int holds.
  for (std::size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
  const double rms = std::sqrt(sum / double(count));
  std::printf("espeak-ng rendered %zu samples, rms %.0f\n", count, rms);
  EXPECT_GT(rms, 300.0);
}

TEST_F(RelayTest, AnotherUserCannotPost) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  StartRelay();
  const std::string socket = platform::registry::PathOf(platform::FindWindowByTitle("Kickvox speech"));
  ASSERT_FALSE(socket.empty());
  fs::copy_file(kBin + "/tests/kv_post", root / "kv_post");
  // The poster runs as user 65534, so others need to read and execute this copy.
  fs::permissions(root / "kv_post", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string quit = std::to_string(platform::RegisterWindowMessageId("WM_VOXLINK"));
  auto postAsNobody = [&] {
    Child poster = Spawn({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                          (root / "kv_post").string(), socket, quit, "2"});
    int code = -1;
    WaitExit(poster, 5000, &code);
    Kill(poster);
    return code;
  };

  // The private directory keeps the other user away from the socket.
  ::chmod((root / "run").c_str(), 0711);
  // Exit code 1 means the poster could not connect. The run folder is now passable, so the 0700
  // kickvox folder inside it is what stops it.
  EXPECT_EQ(postAsNobody(), 1);
  // Even with the directory and socket opened up, the relay drops what the other user sends.
  ::chmod((root / "run" / "kickvox").c_str(), 0711);
  ::chmod(socket.c_str(), 0666);
  EXPECT_EQ(postAsNobody(), 0) << "the other user should have reached the relay's socket";
  ::chmod((root / "run" / "kickvox").c_str(), 0700);  // else our own side refuses the directory
  // Messages are handled in order: when this one is spoken, the foreign quit was dropped.
  ASSERT_TRUE(WriteLine(game, "speak still here"));
  EXPECT_TRUE(WaitForLog("say still here\n")) << ReadAll(log);
  EXPECT_TRUE(ProcessAlive(relayPid));
  std::string line;
  EXPECT_FALSE(WaitForLine(game, "notify", 200, &line)) << line;
}

}  // namespace
