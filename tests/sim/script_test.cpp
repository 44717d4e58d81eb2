// The driver's script lines: each command with its words, and the lines it refuses
// with the reason it gives.
#include <gtest/gtest.h>

#include <string>

#include "tools/sim/script.h"

namespace {

// Feeds single lines to ParseScriptLine and compares the ScriptCommand it fills, or the error it
// leaves, with a table row. Two tests cover accepted lines, one for counts and text and one for
// keys, and the third covers refusals. A row gets a fresh command and error string, so nothing
// carries over from the row before. An accepted line is checked with ASSERT_TRUE, which ends the
// test on a refusal, because the fields below it would then say nothing.
TEST(ScriptLine, CommandsTakeTheirWords) {
  const struct {
    const char* line;
    CommandKind kind;
    // A number left out gets a default that depends on the command: a bare tick counts 1, a bare
    // until-quiet 60000. Commands without a number, such as dump, leave 0.
    int64_t count;
    // For type, the command word and one space are taken off: "type  a # b" has two spaces, so the
    // second stays in the text.
    const char* text;
  } cases[] = {
      {"", CommandKind::None, 0, ""},
      {"   # only a comment", CommandKind::None, 0, ""},
      {"tick", CommandKind::Tick, 1, ""},
      {"tick 40  # two seconds", CommandKind::Tick, 40, ""},
      {"wait 1500\r", CommandKind::Wait, 1500, ""},
      {"until-quiet", CommandKind::UntilQuiet, 60000, ""},
      {"until-quiet 200", CommandKind::UntilQuiet, 200, ""},
      {"net 250 # real time", CommandKind::Net, 250, ""},
      {"dump", CommandKind::Dump, 0, ""},
      {"relay off", CommandKind::Relay, 0, "off"},
      // Typed text stands as written, '#' and spaces included; only a closing '\r' goes.
      {"type  a # b\r", CommandKind::Type, 0, " a # b"},
      {"type ", CommandKind::Type, 0, ""},
  };
  for (const auto& c : cases) {
    ScriptCommand out;
    std::string error;
    ASSERT_TRUE(ParseScriptLine(c.line, out, error)) << c.line << ": " << error;
    EXPECT_EQ(out.kind, c.kind) << c.line;
    EXPECT_EQ(out.count, c.count) << c.line;
    EXPECT_EQ(out.text, c.text) << c.line;
  }
}

TEST(ScriptLine, KeysTakeRightAndRepeatWhereTheyMeanSomething) {
  const struct {
    const char* line;
    CommandKind kind;
    const char* key;
    bool right, repeat;
  } cases[] = {
      {"key Enter", CommandKind::Key, "Enter", false, false},
      {"down Shift right repeat", CommandKind::Down, "Shift", true, true},
      {"down Ctrl repeat right", CommandKind::Down, "Ctrl", true, true},
      {"up Shift", CommandKind::Up, "Shift", false, false},
      {"hold Ctrl right", CommandKind::Hold, "Ctrl", true, false},
  };
  for (const auto& c : cases) {
    ScriptCommand out;
    std::string error;
    ASSERT_TRUE(ParseScriptLine(c.line, out, error)) << c.line << ": " << error;
    EXPECT_EQ(out.kind, c.kind) << c.line;
    // The expected key comes from LookupKey, so the row checks that the parser passed on the right
    // name and side, not that the codes themselves are correct.
    const std::optional<KeyInfo> key = LookupKey(c.key, c.right);
    ASSERT_TRUE(key) << c.key;
    EXPECT_EQ(out.key.vk, key->vk) << c.line;
    EXPECT_EQ(out.key.scan, key->scan) << c.line;
    EXPECT_EQ(out.key.extended, key->extended) << c.line;
    EXPECT_EQ(out.repeat, c.repeat) << c.line;
  }
}

// The error is the reason, a colon and the line as typed. A count past the int64_t limit of about
// 9.2e18 is refused as not a number instead of being wrapped.
TEST(ScriptLine, RefusedLinesSayWhy) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"jump", "unknown command: jump"},
      {"Tick 2", "unknown command: Tick 2"},
      {"tick two", "not a number: tick two"},
      {"tick -1", "not a number: tick -1"},
      {"tick 1 2", "too many words: tick 1 2"},
      {"tick 99999999999999999999", "not a number: tick 99999999999999999999"},
      {"wait", "wait needs milliseconds: wait"},
      {"wait 5 6", "too many words: wait 5 6"},
      {"until-quiet soon", "not a number: until-quiet soon"},
      {"net", "net needs milliseconds: net"},
      {"net 1 2", "net needs milliseconds: net 1 2"},
      {"dump all", "dump takes nothing: dump all"},
      {"relay", "relay needs on or off: relay"},
      {"relay ON", "relay needs on or off: relay ON"},
      {"key", "missing key name: key"},
      {"key NoSuchKey", "unknown key: key NoSuchKey"},
      {"key Enter twice", "unknown word 'twice': key Enter twice"},
      {"key Enter repeat", "unknown word 'repeat': key Enter repeat"},  // repeat is for down alone
      {"up Shift right", "unknown word 'right': up Shift right"},       // up lets go of what went down
      {"hold Enter repeat", "unknown word 'repeat': hold Enter repeat"},
  };
  for (const auto& c : cases) {
    ScriptCommand out;
    std::string error;
    EXPECT_FALSE(ParseScriptLine(c.line, out, error)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
}

}  // namespace
