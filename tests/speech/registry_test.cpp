// The window registry: titles are found exactly, posted messages arrive in order,
// and a window whose owner died without withdrawing it is not found.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/posix/registry_wire.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

// Publishes windows inside the test process, then finds them by title and posts to them through
// the platform calls. The fixture points XDG_RUNTIME_DIR at a new temporary folder for each test,
// so the windows' sockets land in its kickvox folder and lookups see no windows from elsewhere.
// Posted messages reach a handler through the Qt event loop, which runs here only inside Pump, so
// a test must pump before it checks what arrived.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvregistry.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives. It is made
    // once and shared by the later tests, so these must outlive SetUp.
    static int argc = 1;
    static char name[] = "registry_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs the event loop until done() or two seconds have passed.
  template <typename Done>
  bool Pump(Done done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met in the last round still counts even if
    // the time is up.
    return done();
  }

  fs::path root;
};

TEST_F(RegistryTest, TitlesAreFoundExactlyAndWithdrawnWindowsVanish) {
  auto ignore = [](uint32_t, uintptr_t, intptr_t) {};
  platform::WindowHandle game = platform::RegistryPublish("Kickvox", ignore);
  platform::WindowHandle relay = platform::RegistryPublish("Kickvox speech", ignore);
  ASSERT_NE(game, 0u);
  ASSERT_NE(relay, 0u);
  EXPECT_NE(game, relay);
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox"), game);
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox speech"), relay);
  EXPECT_EQ(platform::FindWindowByTitle("kickvox"), 0u);
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox "), 0u);
  EXPECT_EQ(fs::status(root / "kickvox").permissions() & fs::perms::all, fs::perms::owner_all);

  platform::RegistryWithdraw(game);
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox"), 0u);
  EXPECT_FALSE(platform::PostWindowMessage(game, 0xC001, 1, 0));
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox speech"), relay);
  platform::RegistryWithdraw(relay);
}

TEST_F(RegistryTest, PostedMessagesArriveInOrder) {
  std::vector<uintptr_t> got;
  platform::WindowHandle window =
      platform::RegistryPublish("Kickvox", [&](uint32_t message, uintptr_t wparam, intptr_t lparam) {
        EXPECT_EQ(message, platform::RegisterWindowMessageId("WM_VOXLINK"));
        EXPECT_EQ(lparam, -7);
        got.push_back(wparam);
      });
  ASSERT_NE(window, 0u);
  const uint32_t message = platform::RegisterWindowMessageId("WM_VOXLINK");
  // All 40 posts are made before the loop is pumped, so they queue up and a change of order would
  // show in got.
  for (uintptr_t i = 0; i < 40; ++i) ASSERT_TRUE(platform::PostWindowMessage(window, message, i, -7));
  ASSERT_TRUE(Pump([&] { return got.size() == 40; })) << got.size();
  for (uintptr_t i = 0; i < 40; ++i) EXPECT_EQ(got[i], i);
  platform::RegistryWithdraw(window);
}

TEST_F(RegistryTest, WindowOfADeadOwnerIsNotFoundAndItsSocketGoes) {
  const std::string dir = platform::registry::Directory();
  ASSERT_FALSE(dir.empty());
  // A socket left behind: bound once, nobody listens any more.
  const platform::WindowHandle stale = platform::registry::MakeHandle(999999, 1);
  const std::string path = platform::registry::SocketPath(dir, stale, "Kickvox");
  int fd = platform::registry::Listen(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Closing a listening Unix socket does not remove its file. The path therefore still exists
  // here, and the lookup below has to notice that nobody answers and delete it.
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox"), 0u);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(RegistryTest, UnsafeFallbackDirectoryIsRefused) {
  // A runtime directory that others may enter is not used for windows.
  fs::create_directory(root / "kickvox");
  fs::permissions(root / "kickvox", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  // With XDG_RUNTIME_DIR set, an open folder makes publishing fail with handle 0; no other folder
  // is tried in its place.
  EXPECT_EQ(platform::RegistryPublish("Kickvox", [](uint32_t, uintptr_t, intptr_t) {}), 0u);
  EXPECT_EQ(platform::FindWindowByTitle("Kickvox"), 0u);
}

}  // namespace
