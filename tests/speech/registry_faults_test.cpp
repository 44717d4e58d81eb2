// The window registry under faults: connections that send nothing never hold up the
// window's thread, and a squatted fallback folder does not stop windows from being found.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/posix/registry_wire.h"
#include "platform/registry.h"

namespace fs = std::filesystem;
namespace registry = platform::registry;

namespace {

class RegistryFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvregfault.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    ::unsetenv("KICKVOX_RUNTIME_DIR");
    static int argc = 1;
    static char name[] = "registry_faults_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void TearDown() override {
    for (int fd : clients) ::close(fd);
    ::unsetenv("KICKVOX_RUNTIME_DIR");
    ::unsetenv("TMPDIR");
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return -1;
    }
    clients.push_back(fd);
    return fd;
  }

  // True when the window has closed this client's connection.
  static bool Dropped(int fd) {
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
  }

  bool Pump(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  }

  fs::path root;
  std::vector<int> clients;
};

// Reading a record takes what has arrived: a connection that is silent or has sent half
// a record is kept waiting (the call returns at once), and is served once it is whole.
TEST_F(RegistryFaults, ReceivingTakesOnlyWhatHasArrived) {
  const std::string path = (root / "w.sock").string();
  const int listenFd = registry::Listen(path);
  ASSERT_GE(listenFd, 0);
  const int silent = ConnectTo(path);
  const int slow = ConnectTo(path);
  ASSERT_GE(silent, 0);
  ASSERT_GE(slow, 0);
  registry::Wire wire{registry::kMagic, 0xC123, 7, -7, 0, 0};
  registry::Wire got{};
  EXPECT_EQ(registry::ReceiveOne(listenFd, got), -1) << "nothing whole has arrived";
  EXPECT_TRUE(registry::AwaitingRecords(listenFd));
  ASSERT_EQ(::send(slow, &wire, 10, 0), 10);
  EXPECT_EQ(registry::ReceiveOne(listenFd, got), -1) << "half a record is not a message";
  ASSERT_EQ(::send(slow, reinterpret_cast<const char*>(&wire) + 10, sizeof wire - 10, 0),
            static_cast<ssize_t>(sizeof wire - 10));
  const int conn = registry::ReceiveOne(listenFd, got);
  ASSERT_GE(conn, 0);
  EXPECT_EQ(got.message, 0xC123u);
  EXPECT_EQ(got.lparam, -7);
  ::close(conn);
  EXPECT_FALSE(Dropped(silent)) << "the silent one still has its time";
  EXPECT_TRUE(registry::AwaitingRecords(listenFd));
  registry::DropAwaiting(listenFd);
  EXPECT_FALSE(registry::AwaitingRecords(listenFd));
  EXPECT_TRUE(Dropped(silent));
  ::close(listenFd);
}

// Twenty silent connections, then a real message: the message is handled while they are
// still waiting (the thread never sat out their time), and they are dropped later.
TEST_F(RegistryFaults, SilentConnectionsDoNotHoldUpAWindow) {
  std::vector<int64_t> handledAt;
  QElapsedTimer clock;
  clock.start();
  const platform::WindowHandle window = platform::RegistryPublish(
      "Kickvox", [&](uint32_t, uintptr_t, intptr_t) { handledAt.push_back(clock.elapsed()); });
  ASSERT_NE(window, 0u);
  const std::string path = registry::PathOf(window);
  for (int i = 0; i < 20; ++i) ASSERT_GE(ConnectTo(path), 0);
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(50);
  const int64_t postedAt = clock.elapsed();
  ASSERT_TRUE(platform::PostWindowMessage(window, platform::RegisterWindowMessageId("WM_VOXLINK"), 1, 0));
  ASSERT_TRUE(Pump([&] { return !handledAt.empty(); }));
  int stillWaiting = 0;
  for (int fd : clients) stillWaiting += Dropped(fd) ? 0 : 1;
  EXPECT_EQ(stillWaiting, 20) << "the message came before any silent connection ran out";
  ASSERT_TRUE(Pump([&] {
    for (int fd : clients)
      if (!Dropped(fd)) return false;
    return true;
  })) << "silent connections are dropped";
  std::printf(
      "message handled %lld ms after posting, behind 20 silent connections; %d ticks of 50 ms until all were dropped\n",
      static_cast<long long>(handledAt[0] - postedAt), ticks);
  // The window still works afterwards.
  ASSERT_TRUE(platform::PostWindowMessage(window, 0xC001, 2, 0));
  EXPECT_TRUE(Pump([&] { return handledAt.size() == 2; }));
  platform::RegistryWithdraw(window);
}

// Without XDG_RUNTIME_DIR the fallback kickvox-<uid> lives in a shared folder where
// anyone may create it first: whatever stands there, windows go to a private folder of
// our own, the squatter's entry is left as it is, and the change is said on stderr.
TEST_F(RegistryFaults, ASquattedFallbackFolderIsPassedOverForAPrivateOne) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> squat;
    bool needsRoot;
  } cases[] = {
      {"open to everyone",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::all);
       },
       false},
      {"a link to elsewhere",
       [this](const fs::path& p) {
         fs::create_directory(root / "elsewhere");
         fs::permissions(root / "elsewhere", fs::perms::owner_all);
         fs::create_directory_symlink(root / "elsewhere", p);
       },
       false},
      {"a plain file", [](const fs::path& p) { std::fclose(std::fopen(p.c_str(), "w")); }, false},
      {"another user's",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::owner_all);
         ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    const fs::path shared = root / (std::string("shared-") + std::to_string(&c - cases));
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    ::setenv("TMPDIR", shared.c_str(), 1);
    ::unsetenv("KICKVOX_RUNTIME_DIR");
    const fs::path squatted = shared / ("kickvox-" + std::to_string(::geteuid()));
    c.squat(squatted);
    struct stat before;
    ASSERT_EQ(::lstat(squatted.c_str(), &before), 0) << c.what;

    testing::internal::CaptureStderr();
    const platform::WindowHandle window = platform::RegistryPublish("Kickvox", [](uint32_t, uintptr_t, intptr_t) {});
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(window, 0u) << c.what;
    const std::string path = registry::PathOf(window);
    EXPECT_EQ(path.rfind(squatted.string() + "-", 0), 0u) << c.what << ": " << path;
    struct stat dir;
    ASSERT_EQ(::lstat(fs::path(path).parent_path().c_str(), &dir), 0);
    EXPECT_TRUE(S_ISDIR(dir.st_mode) && dir.st_uid == ::geteuid() && (dir.st_mode & 0777) == 0700) << c.what;
    EXPECT_EQ(platform::FindWindowByTitle("Kickvox"), window) << c.what;
    EXPECT_NE(said.find("not a private folder"), std::string::npos) << c.what << ": " << said;
    struct stat after;
    ASSERT_EQ(::lstat(squatted.c_str(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(fs::exists(root / "elsewhere") ? fs::is_empty(root / "elsewhere") : true, true) << c.what;
    platform::RegistryWithdraw(window);
  }
}

}  // namespace
