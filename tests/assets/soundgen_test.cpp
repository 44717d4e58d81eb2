// The sound generator's own rules: the manifest format, the names it refuses, and
// loops that run on into their start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include "tools/soundgen/manifest.h"
#include "tools/soundgen/render.h"
#include "tools/soundgen/wav_file.h"

namespace {

using soundgen::Layer;
using soundgen::ParseManifest;

// One manifest exercises each kind of line: comments, blank lines, two voices, both layer kinds,
// post effects, both loop forms and a peak.
TEST(SoundManifest, ReadsVoicesLayersAndSettings) {
  const auto m = ParseManifest(
      "# comment\n"
      "voice default = en-us 160 48\n"
      "voice fan = en-gb+m4 200 65\n"
      "\n"
      "menu\\arrows.vgz\n"
      "  say: Use the arrows.\n"
      "level1\\bgrn1.vgz\n"
      "  sox: synth 4 pinknoise gain -6\n"
      "  say(fan, delay=1.5, gain=-12): come on\n"
      "  post: reverb 50 lowpass 3000\n"
      "  loop: 2.5\n"
      "  peak: -15\n"
      "level1\\steps.vgz\n"
      "  sox: synth 0.1 brownnoise pad 0 0.5\n"
      "  loop: exact\n");
  ASSERT_TRUE(m.errors.empty()) << m.errors.front();
  // The size has to be settled before the entries are indexed below.
  ASSERT_EQ(m.entries.size(), 3u);
  const auto& phrase = m.entries[0];
  EXPECT_EQ(phrase.name, "menu\\arrows.vgz");
  ASSERT_EQ(phrase.layers.size(), 1u);
  EXPECT_EQ(phrase.layers[0].text, "Use the arrows.");
  EXPECT_EQ(phrase.layers[0].voice.espeakVoice, "en-us");
  // This entry has no peak line, so it shows the default of -1 dB.
  EXPECT_EQ(phrase.peakDb, -1.0);
  const auto& crowd = m.entries[1];
  ASSERT_EQ(crowd.layers.size(), 2u);
  EXPECT_EQ(crowd.layers[0].kind, Layer::Kind::kSox);
  // Effect text is split at spaces into separate arguments, with order and signs kept.
  EXPECT_EQ(crowd.layers[0].sox, (std::vector<std::string>{"synth", "4", "pinknoise", "gain", "-6"}));
  EXPECT_EQ(crowd.layers[1].voice.espeakVoice, "en-gb+m4");
  // The first word in the brackets picks the voice, while a bare "say" takes the one called
  // default. Delay and gain belong to the layer, not to the voice.
  EXPECT_EQ(crowd.layers[1].voice.speed, 200);
  EXPECT_EQ(crowd.layers[1].delaySeconds, 1.5);
  EXPECT_EQ(crowd.layers[1].gainDb, -12.0);
  EXPECT_EQ(crowd.post, (std::vector<std::string>{"reverb", "50", "lowpass", "3000"}));
  EXPECT_EQ(crowd.loopSeconds, 2.5);
  EXPECT_EQ(crowd.peakDb, -15.0);
  EXPECT_TRUE(m.entries[2].exactLoop);
}

// The entry text is identical in both manifests and only the speed differs, 150 against 190. The
// recipe must therefore include the resolved voice settings, not just the lines under the file
// name.
TEST(SoundManifest, AChangedVoiceChangesTheRecipeOfEveryPhraseThatUsesIt) {
  const std::string entry = "a\\b.vgz\n  say: hello\n";
  const auto slow = ParseManifest("voice default = en-us 150 50\n" + entry);
  const auto fast = ParseManifest("voice default = en-us 190 50\n" + entry);
  ASSERT_TRUE(slow.errors.empty() && fast.errors.empty());
  EXPECT_NE(slow.entries[0].recipe, fast.entries[0].recipe);
}

TEST(SoundManifest, ReportsEveryMistakeWithItsLine) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"voice default = en-us 160\n", "line 1: voice needs"},
      {"a\\b.vgz\n  say: hi\n", "line 2: no voice"},
      {"voice default = en-us 160 50\na\\b.vgz\n  say(nobody): hi\n", "line 3: unknown voice 'nobody'"},
      {"voice default = en-us 160 50\na\\b.vgz\n  say(delay=x): hi\n", "line 3: option 'delay' needs a number"},
      {"voice default = en-us 160 50\na\\b.vgz\n  sox: synth 1 sine 440\n  loop: forever\n", "line 4: loop needs"},
      {"voice default = en-us 160 50\na\\b.vgz\n  sox: synth 1 sine 440\n  peak: 3\n", "line 4: peak needs"},
      {"voice default = en-us 160 50\na\\b.vgz\n  volume: 3\n", "line 3: unknown key 'volume'"},
      {"  say: orphan\n", "line 1: description outside a file entry"},
      {"a b.vgz\n", "line 1: a file name has no spaces"},
      {"a\\b.vgz\n  post: reverb\n", "line 1: a\\b.vgz has no say or sox"},
  };
  for (const auto& c : cases) {
    const auto m = ParseManifest(c.text);
    ASSERT_FALSE(m.errors.empty()) << c.text;
    // rfind with position 0 can match only at the very start, so this is a prefix test that covers
    // the line number as well as the wording.
    EXPECT_EQ(m.errors.front().rfind(c.expected, 0), 0u) << m.errors.front();
  }
}

TEST(SoundManifest, RefusesNamesTheGameWouldConfuse) {
  // Builds entries that carry nothing but a name, the one field these checks are about.
  auto entries = [](const std::vector<std::string>& names) {
    std::vector<soundgen::Entry> e;
    for (auto& n : names) {
      e.emplace_back();
      e.back().name = n;
    }
    return e;
  };
  // These must pass: the same file name may appear in different folders, "Levels" and "level1"
  // differ by more than case, and a level1 below help does not clash with the top one.
  EXPECT_TRUE(soundgen::CheckNames(entries({"level1\\a.vgz", "level1\\b.vgz", "Levels\\1.vgz", "help\\level1\\1.vgz"}))
                  .empty());
  // The game's resolver finds one of two folders that differ only in case.
  EXPECT_EQ(soundgen::CheckNames(entries({"level1\\a.vgz", "Level1\\b.vgz"})).size(), 1u);
  // A clash counts once for the pair, not once for each name.
  EXPECT_EQ(soundgen::CheckNames(entries({"score\\A.vgz", "score\\a.vgz"})).size(), 1u);
  EXPECT_EQ(soundgen::CheckNames(entries({"menu\\x.vgz", "menu\\x.vgz"})).size(), 1u);
  // Two separate refusals: one name climbs out of the game folder, the other starts at the root.
  EXPECT_EQ(soundgen::CheckNames(entries({"..\\x.vgz", "\\etc\\x.vgz"})).size(), 2u);
}

// The largest jump between neighbouring samples, within the sound and across its loop point.
double LargestStep(const std::vector<float>& s) {
  // Only neighbours inside the vector are compared, so callers measure the wrap from last to first
  // sample themselves. Fewer than two samples give 0.
  double step = 0;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, double(std::fabs(s[i] - s[i - 1])));
  return step;
}

TEST(SeamlessLoop, TheEndRunsOnIntoTheStartWithoutAJump) {
  // Noise with a low hum whose period does not fit the length: the raw wrap clicks.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.005f, 0.005f);
  // Three seconds at 3.3 Hz are 9.9 periods, so the hum stops a tenth of a period early, near
  // -0.35, while the start is near 0.
  std::vector<float> s(std::size_t{3} * soundgen::kSampleRate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = 0.6f * float(std::sin(2 * std::numbers::pi * 3.3 * double(i) / soundgen::kSampleRate)) + noise(random);
  }
  const double within = LargestStep(s);
  // Proves that the input really clicks at its wrap; otherwise the checks after the crossfade
  // would show nothing.
  ASSERT_GT(std::fabs(s.back() - s.front()), 4 * within);

  ASSERT_TRUE(soundgen::MakeSeamlessLoop(s, 0.5));
  // The crossfade uses up its own length: 3 s less 0.5 s leaves 2.5 s.
  EXPECT_EQ(s.size(), std::size_t(2.5 * soundgen::kSampleRate));
  EXPECT_LE(std::fabs(s.back() - s.front()), within);
  // The blended stretch may step up to half as much again as the original noise, but no more.
  EXPECT_LE(LargestStep(s), within * 1.5);
}

// The sound lasts one second, so 0.6 s is over the half. A refusal must also leave the length as
// it was.
TEST(SeamlessLoop, RefusesACrossfadeLongerThanHalfTheSound) {
  std::vector<float> s(soundgen::kSampleRate, 0.1f);
  EXPECT_FALSE(soundgen::MakeSeamlessLoop(s, 0.6));
  EXPECT_EQ(s.size(), std::size_t(soundgen::kSampleRate));
}

// Noise, reverb and dither come from random numbers: a build must still give the same
// bytes every time, or two builds of one source cannot be compared.
TEST(SoundRender, NoiseBasedSoundsComeOutTheSameOnEveryRender) {
  // The three entries cover different paths: a filtered loop, a post chain with reverb, and two
  // layers mixed together.
  const auto m = ParseManifest(
      "game\\crowd.vgz\n"
      "  sox: synth 0.4 pinknoise sinc 200-3000 tremolo 0.4 30 gain -16\n"
      "  loop: 0.1\n"
      "level1\\steps.vgz\n"
      "  sox: synth 0.2 brownnoise pad 0 0.1\n"
      "  post: reverb 50 lowpass 3000\n"
      "game\\whistle.vgz\n"
      "  sox: synth 0.3 whitenoise highpass 800 fade h 0 0.3 0.1\n"
      "  sox: synth 0.3 sine 2800 gain -6\n");
  ASSERT_TRUE(m.errors.empty()) << m.errors.front();
  // mkdtemp writes the real folder name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/kvsoundgen.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  for (const soundgen::Entry& e : m.entries) {
    std::vector<float> first, second;
    std::string error;
    ASSERT_TRUE(soundgen::RenderEntry(e, tmpl, first, error)) << e.name << ": " << error;
    ASSERT_TRUE(soundgen::RenderEntry(e, tmpl, second, error)) << e.name << ": " << error;
    // Two empty renders would compare as equal.
    ASSERT_FALSE(first.empty()) << e.name;
    EXPECT_EQ(soundgen::MakeWaveImage(first, false), soundgen::MakeWaveImage(second, false)) << e.name;
  }
  std::filesystem::remove_all(tmpl);
}

// 1.5 scales to about 49150, which would come out as about -16386 if it were simply cut to 16
// bits: a loud crack instead of a flat peak.
TEST(WaveImage, ClipsInsteadOfWrappingAround) {
  const auto image = soundgen::MakeWaveImage({1.5f, -1.5f, 0.5f}, false);
  ASSERT_EQ(image.size(), 44u + 6u);
  // Joins the low and high byte after the 44-byte header; the cast brings back the sign, so 0x8001
  // reads as -32767.
  auto sample = [&](int i) { return int16_t(image[44 + 2 * i] | image[45 + 2 * i] << 8); };
  EXPECT_EQ(sample(0), 32767);
  EXPECT_EQ(sample(1), -32767);
  // Half of 32767 is 16383.5, so the tolerance accepts rounding either way.
  EXPECT_NEAR(sample(2), 16384, 1);
}

}  // namespace
