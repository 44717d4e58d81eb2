// The sound card's buffering as OpenAL Soft (null backend) really runs it: our short
// periods, the player's keys winning one by one, the fallback when real-time priority
// is refused, and configuration files that are FIFOs. OpenAL Soft reads its
// configuration once per process, so each case opens the device in a child of its own.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/audio.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int periodFrames = -1;
  int periods = -1;
  int realTime = -1;
  int refusedLines = -1;  // start-up lines saying real-time priority was refused
  int frequency = -1;
  int hrtf = -1;
  int limiter = -1;
  std::string library;
};

// Takes real-time priority away from this process, even from root.
void RefuseRealTime() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_RTPRIO, &none);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  syscall(SYS_capget, &header, data);
  data[0].effective &= ~(1u << CAP_SYS_NICE);
  data[0].permitted &= ~(1u << CAP_SYS_NICE);
  syscall(SYS_capset, &header, data);
}

class Buffering : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::temp_directory_path() / ("kickvox-buffering-" + std::to_string(getpid()));
    fs::create_directories(home / "game");
  }
  void TearDown() override { fs::remove_all(home); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(home / name) << text; }

  // Opens the device in a child with HOME in our folder and the given ALSOFT_CONF.
  Outcome Open(const std::string& alsoftConf, bool refuseRealTime, platform::AudioOptions options = {}) {
    const fs::path result = home / "result.txt", errors = home / "stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
      alarm(30);  // a read that waits for a writer must fail the case, not hang the suite
      if (refuseRealTime) RefuseRealTime();
      setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
      setenv("XDG_CONFIG_DIRS", (home / "no-such-folder").c_str(), 1);
      setenv("ALSOFT_DRIVERS", "null", 1);
      if (alsoftConf.empty()) unsetenv("ALSOFT_CONF");
      else setenv("ALSOFT_CONF", alsoftConf.c_str(), 1);
      if (!freopen(errors.c_str(), "w", stderr)) _exit(3);
      platform::AudioPrepareLowLatency((home / "game").string() + "/");
      if (!platform::AudioOpen(options)) _exit(2);
      const platform::AudioBuffering b = platform::AudioBufferingInForce();
      std::ofstream(result) << b.periodFrames << ' ' << b.periods << ' ' << b.realTimeMixer << ' ' << b.frequency << ' '
                            << b.hrtf << ' ' << b.limiter << ' ' << b.library;
      platform::AudioClose();
      std::fflush(stderr);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome o;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::ifstream in0(result);
    in0 >> o.periodFrames >> o.periods >> o.realTime >> o.frequency >> o.hrtf >> o.limiter;
    std::getline(in0 >> std::ws, o.library);
    std::ifstream in(errors);
    std::string line;
    o.refusedLines = 0;
    while (std::getline(in, line)) o.refusedLines += line.find("refused") != std::string::npos;
    return o;
  }

  fs::path home;
};

// Whether this machine lets a thread of ours run at real-time priority at all.
bool MachineAllowsRealTime() {
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_RR);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
  pthread_attr_setschedpolicy(&attr, SCHED_RR);
  pthread_attr_setschedparam(&attr, &param);
  pthread_t t;
  const bool ok = pthread_create(
                      &t, &attr, [](void*) -> void* { return nullptr; }, nullptr) == 0;
  if (ok) pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  return ok;
}

TEST_F(Buffering, OurShortPeriodsWithARealTimeMixerOrThreeWhenRefused) {
  const Outcome refused = Open("", true);
  EXPECT_EQ(refused.periodFrames, 256);
  EXPECT_EQ(refused.periods, 3);
  EXPECT_EQ(refused.realTime, 0);
  EXPECT_EQ(refused.refusedLines, 1) << "said once on start-up";

  const Outcome normal = Open("", false);
  EXPECT_EQ(normal.periodFrames, 256);
  if (MachineAllowsRealTime()) {
    EXPECT_EQ(normal.periods, 2);
    EXPECT_EQ(normal.realTime, 1) << "the library's mixer thread runs at real-time priority";
    EXPECT_EQ(normal.refusedLines, 0);
  } else {
    EXPECT_EQ(normal.periods, 3);
  }
}

TEST_F(Buffering, TheLibraryUnderTestIsTheOneAsked) {
  // The run on a second OpenAL Soft says which one it must be: a wrong library path
  // would otherwise test the system's library twice.
  const char* expected = std::getenv("KICKVOX_EXPECT_OPENAL");
  const Outcome o = Open("", false);
  EXPECT_NE(o.library.find("ALSOFT"), std::string::npos) << o.library;
  if (expected) {
    EXPECT_NE(o.library.find(expected), std::string::npos) << o.library;
  }
}

TEST_F(Buffering, SoundRunsAt44100HzUnlessThePlayerSetsARate) {
  EXPECT_EQ(Open("", false).frequency, 44100) << "the rate the sounds and the HRTF data are made for";
  Write("player.conf", "[general]\nfrequency = 48000\n");
  // Without HRTF: OpenAL Soft 1.19 moves an HRTF device to the rate of its HRTF data.
  platform::AudioOptions plain;
  plain.hrtf = false;
  const Outcome o = Open((home / "player.conf").string(), false, plain);
  EXPECT_EQ(o.frequency, 48000);
  EXPECT_NEAR(o.periodFrames, 256, 3) << "the period stays ours at the player's rate";
}

TEST_F(Buffering, ThePlayersHrtfAndLimiterWinOverTheGames) {
  platform::AudioOptions headphones;
  headphones.hrtf = true;
  headphones.limiter = false;
  platform::AudioOptions speakers;
  speakers.hrtf = false;
  speakers.limiter = true;
  const struct {
    const char* text;  // the player's ALSOFT_CONF; "" for none
    platform::AudioOptions game;
    int hrtf;
    int limiter;
  } cases[] = {
      {"", headphones, 1, 0},  // nothing set: the game's requests hold
      {"", speakers, 0, 1},
      {"[general]\nhrtf = false\n", headphones, 0, 0},
      {"[general]\nhrtf = true\n", speakers, 1, 1},
      {"[general]\nhrtf = auto\n", speakers, 0, 1},  // auto leaves it to the program
      {"[general]\noutput-limiter = true\n", headphones, 1, 1},
      {"[general]\noutput-limiter = false\n", speakers, 0, 0},
      {"[pulse]\nhrtf = false\n", headphones, 1, 0},  // not the general section
  };
  for (const auto& c : cases) {
    std::string conf;
    if (*c.text) {
      Write("player.conf", c.text);
      conf = (home / "player.conf").string();
    }
    const Outcome o = Open(conf, false, c.game);
    EXPECT_EQ(o.hrtf, c.hrtf) << c.text;
    EXPECT_EQ(o.limiter, c.limiter) << c.text;
  }
}

TEST_F(Buffering, ThePlayersKeysWinOneByOne) {
  const struct {
    const char* where;  // "home" for ~/.alsoftrc, "conf" for ALSOFT_CONF
    const char* text;
    int periodFrames;
    int periods;  // 0: ours (2, or 3 when real-time priority is refused)
  } cases[] = {
      {"home", "[general]\nperiods = 4\n", 256, 4},
      {"conf", "periods=5\n", 256, 5},
      {"conf", "[general]\nperiod_size = 512\n", 512, 0},
      {"home", "[general]\nperiod_size = 1024\nperiods = 3\n", 1024, 3},
      {"conf", "[alsa]\nperiods = 8\nperiod_size = 2048\n", 256, 0},  // not the general section
      {"home", "# periods = 6\n[general]\n", 256, 0},
  };
  const int ours = MachineAllowsRealTime() ? 2 : 3;
  for (const auto& c : cases) {
    fs::remove(home / ".alsoftrc");
    std::string conf;
    if (std::string(c.where) == "home") {
      Write(".alsoftrc", c.text);
    } else {
      Write("player.conf", c.text);
      conf = (home / "player.conf").string();
    }
    const Outcome o = Open(conf, false);
    // The device reports whole periods per second: 44100 / 43 reads back as 1025 frames.
    EXPECT_NEAR(o.periodFrames, c.periodFrames, c.periodFrames / 100) << c.where << ": " << c.text;
    EXPECT_EQ(o.periods, c.periods ? c.periods : ours) << c.where << ": " << c.text;
  }
}

TEST_F(Buffering, AFifoOrAnOversizedFileAsConfigurationDoesNotHang) {
  const fs::path fifo = home / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Outcome o = Open(fifo.string(), false);
  EXPECT_EQ(o.periodFrames, 256);
  // A FIFO as ~/.alsoftrc would stop OpenAL Soft itself; ours is only what we read.
  std::string big = "[general]\nperiods = 4\n# " + std::string(1 << 20, 'x') + "\n";
  Write("big.conf", big);
  o = Open((home / "big.conf").string(), false);
  EXPECT_EQ(o.periodFrames, 256);
  EXPECT_EQ(o.periods, 4);
}

}  // namespace
