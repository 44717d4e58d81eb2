// The relay asked to speak when the clipboard holds no text (nobody owns it, or it was
// emptied): it says nothing and stays up for the next request.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb_display.h"

namespace fs = std::filesystem;
using namespace kvtest;

namespace {

const std::string kBin = KV_BINARY_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RelayClipboard, ASpeakWithNoTextOnTheClipboardSaysNothingAndTheRelayStaysUp) {
  ASSERT_TRUE(EnsurePrivateDisplay());
  char tmpl[] = "/tmp/kvrelayclip.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  fs::create_directory(root / "run");
  fs::permissions(root / "run", fs::perms::owner_all);
  fs::create_directory(root / "game");
  fs::create_symlink(kBin + "/game/Voxlink", root / "game" / "Voxlink");
  const fs::path log = root / "speech.log";
  ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  ::setenv("KICKVOX_TEST_SPEECH_LOG", log.c_str(), 1);
  ::unsetenv("KICKVOX_TEST_SPEECH_WAV");

  Child game = Spawn({kBin + "/tests/kv_fake_game", (root / "game").string() + "/"});
  ASSERT_TRUE(WaitForLine(game, "ready", 5000));
  ASSERT_TRUE(WriteLine(game, "start"));
  ASSERT_TRUE(WaitForLine(game, "notify 1 known", 5000)) << "no code 1 from the relay";
  const platform::WindowHandle relay = platform::FindWindowByTitle("Kickvox speech");
  ASSERT_NE(relay, 0u);
  const pid_t relayPid = static_cast<pid_t>(relay >> 24);
  const uint32_t message = platform::RegisterWindowMessageId("WM_VOXLINK");

  // Nobody has put anything on this display's clipboard since the game started.
  EXPECT_TRUE(platform::SendWindowMessage(relay, message, 1, 0)) << "the relay answers";
  EXPECT_TRUE(ProcessAlive(relayPid));
  // An emptied clipboard: the game's own speak of no text.
  ASSERT_TRUE(WriteLine(game, "speak "));
  ASSERT_TRUE(WaitForLine(game, "spoke", 3000));
  EXPECT_TRUE(platform::SendWindowMessage(relay, message, 1, 0));
  EXPECT_TRUE(ProcessAlive(relayPid));
  EXPECT_EQ(ReadAll(log), "") << "nothing was said";

  // And the next real text is spoken.
  ASSERT_TRUE(WriteLine(game, "speak Still here"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ReadAll(log) != "say Still here\n" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadAll(log), "say Still here\n");

  WriteLine(game, "stop");
  WaitForLine(game, "stopped", 3000);
  WriteLine(game, "quit");
  if (!WaitExit(game, 3000)) Kill(game);
  if (ProcessAlive(relayPid)) ::kill(relayPid, SIGKILL);
  fs::remove_all(root);
}

}  // namespace
