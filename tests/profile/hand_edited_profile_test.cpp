// A config.dat edited by hand: a line feed or CR LF after the login, or CR LF line ends
// throughout, must not reach the login or the fields sent with a score.
#include <gtest/gtest.h>

#include "common/profile/profile.h"
#include "tests/support/game_dir.h"

namespace {

TEST(HandEditedProfile, LineEndsAreNotPartOfTheFields) {
  const char* files[] = {
      "Blue\nSky\nnone\nsky7\n",
      "Blue\nSky\nnone\nsky7\r\n",
      "Blue\r\nSky\r\nnone\r\nsky7\r\n",
      "Blue\r\nSky\r\nnone\r\nsky7",
  };
  for (const char* text : files) {
    testkit::GameDir dir;
    dir.WriteText("config.dat", text);
    std::string login;
    ASSERT_TRUE(profile::ProfileLoadLogin(dir.path(), login)) << text;
    EXPECT_EQ(login, "sky7") << text;
    profile::Fields sent;
    ASSERT_TRUE(profile::ProfileLoadFields(dir.path(), sent)) << text;
    EXPECT_EQ(profile::ProfileJoin(sent), "Blue\nSky\nnone\nsky7") << text;
    profile::Fields edited;
    profile::ProfileLoadForEditing(dir.path(), edited);
    EXPECT_EQ(profile::ProfileJoin(edited), "Blue\nSky\nnone\nsky7") << text;
  }
}

}  // namespace
