// "config.dat" that is not a plain file of profile size: every reader gives up at once
// (no wait on a FIFO, no terabyte read), and the tool's reader leaves the boxes empty.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "common/profile/profile.h"
#include "tests/support/game_dir.h"

namespace {

TEST(ProfileOddFiles, EveryReaderRefusesWhatIsNotAProfile) {
  ::alarm(60);  // a reader that waits on the FIFO ends the run here
  const struct {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool namesRead;  // the first start-up read takes its 10,000 bytes of anything
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, false},
      {"a sparse terabyte",
       [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
         ::close(fd);
       },
       true},
      {"a profile followed by 20,000 bytes",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "Blue\nSky\nnone\nsky7" << std::string(20000, ' ');
       },
       true},
  };
  for (const auto& c : cases) {
    testkit::GameDir dir;
    c.make(dir.path() + profile::kFileName);
    std::string first, last, login;
    EXPECT_EQ(profile::ProfileLoadNames(dir.path(), first, last), c.namesRead) << c.what;
    EXPECT_FALSE(profile::ProfileLoadLogin(dir.path(), login)) << c.what << ": the whole file is not read";
    profile::Fields fields{"x", "x", "x", "x"};
    profile::ProfileLoadForEditing(dir.path(), fields);
    EXPECT_TRUE(fields.firstName.empty() && fields.lastName.empty() && fields.email.empty() && fields.login.empty())
        << c.what << ": the dialog opens empty";
  }
  ::alarm(0);
}

}  // namespace
