// The profile file: the game's three readers, the tool's reader and the writer.
#include <gtest/gtest.h>

#include "common/profile/profile.h"
#include "tests/support/game_dir.h"
#include "tests/support/read_all.h"

namespace {

using testkit::GameDir;

TEST(Profile, SaveWritesExactlyTheJoinedFields) {
  GameDir dir;
  const std::string text = profile::ProfileJoin({"Blue", "Sky", "none", "sky7"});
  ASSERT_TRUE(profile::ProfileSave(dir.path(), text));
  const std::string bytes = kvtest::ReadAll(dir.path() + "config.dat");
  EXPECT_EQ(bytes, std::string("Blue\nSky\nnone\nsky7"));
  // 4 + 3 + 4 + 4 characters and three line feeds: none follows the login.
  EXPECT_EQ(bytes.size(), 18u);
  // Seven bytes over eighteen: a writer that did not cut the old file would leave its tail behind.
  ASSERT_TRUE(profile::ProfileSave(dir.path(), "A\nB\nC\nd"));
  EXPECT_EQ(kvtest::ReadAll(dir.path() + "config.dat"), "A\nB\nC\nd") << "an existing file is replaced whole";
  EXPECT_FALSE(profile::ProfileSave(dir.path() + "missing/", text));
}

TEST(Profile, GameStartupReaders) {
  using namespace std::string_view_literals;
  const struct {
    // A view with its length, because one row has a NUL in the middle and a char pointer would end
    // there.
    std::string_view text;
    bool namesOk;
    const char* first;
    const char* last;
    const char* login;
  } cases[] = {
      {"Blue\nSky\nnone\nsky7"sv, true, "Blue", "Sky", "sky7"},
      {"Ab\nCd\nef\nghi"sv, true, "Ab", "Cd", "ghi"},          // 12 bytes: just enough
      {"Ab\nCd\nef\ngh"sv, false, "", "", "gh"},               // 11 bytes
      {"OnlyOneLongLine"sv, true, "", "", "OnlyOneLongLine"},  // no line feed at all
      {"Name\nLast\0hidden\nmail\nx"sv, true, "Name", "", "Last"},
  };
  for (const auto& c : cases) {
    GameDir dir;
    dir.WriteText("config.dat", c.text);
    // The names start as "x", so a row that expects empty names shows that the reader really
    // cleared them.
    std::string first = "x", last = "x", login;
    // The names need at least 12 bytes of file. The login reader has no such limit and still finds
    // "gh" in the file of 11.
    EXPECT_EQ(profile::ProfileLoadNames(dir.path(), first, last), c.namesOk) << c.text;
    if (c.namesOk) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    }
    // The login is what follows the last line feed, up to a NUL: "Name\nLast\0hidden" gives
    // "Last", and a text without line feeds is all login.
    ASSERT_TRUE(profile::ProfileLoadLogin(dir.path(), login)) << c.text;
    EXPECT_EQ(login, c.login) << c.text;
  }
  GameDir empty;
  std::string a, b;
  EXPECT_FALSE(profile::ProfileLoadNames(empty.path(), a, b));
  EXPECT_FALSE(profile::ProfileLoadLogin(empty.path(), a));
}

// "Jo`e" makes five pieces of four lines. The first four fill the fields, and the fifth, "log1",
// is dropped.
TEST(Profile, SubmissionReaderSplitsAtLineFeedsAndBackquotes) {
  GameDir dir;
  dir.WriteText("config.dat", "Jo`e\nSmith\nj@x.org\nlog1");
  profile::Fields f;
  ASSERT_TRUE(profile::ProfileLoadFields(dir.path(), f));
  EXPECT_EQ(f.firstName, "Jo");
  EXPECT_EQ(f.lastName, "e");
  EXPECT_EQ(f.email, "Smith");
  EXPECT_EQ(f.login, "j@x.org") << "a backquote shifts the fields after it";

  dir.WriteText("config.dat", "OnlyFirst");
  ASSERT_TRUE(profile::ProfileLoadFields(dir.path(), f));
  EXPECT_EQ(f.firstName, "OnlyFirst");
  EXPECT_EQ(f.login, "");

  dir.WriteText("config.dat", "");
  EXPECT_FALSE(profile::ProfileLoadFields(dir.path(), f));
}

// Fields that are too short come back empty one by one, without moving the others: "A", "n" and
// "ab" go, "Sky" stays, and a login of three characters is kept.
TEST(Profile, EditingReaderLeavesShortFieldsEmpty) {
  GameDir dir;
  dir.WriteText("config.dat", "A\nSky\nn\nab");
  profile::Fields f;
  profile::ProfileLoadForEditing(dir.path(), f);
  EXPECT_EQ(f.firstName, "");
  EXPECT_EQ(f.lastName, "Sky");
  EXPECT_EQ(f.email, "");
  EXPECT_EQ(f.login, "") << "a login of two characters is shown empty";
  dir.WriteText("config.dat", "Blue\nSky\nnone\nsky");
  profile::ProfileLoadForEditing(dir.path(), f);
  EXPECT_EQ(profile::ProfileJoin(f), "Blue\nSky\nnone\nsky");
  GameDir none;
  profile::ProfileLoadForEditing(none.path(), f);
  // The fields were full from the read before; a missing file empties all four, leaving only the
  // three line feeds of the join.
  EXPECT_EQ(profile::ProfileJoin(f), "\n\n\n");
}

}  // namespace
