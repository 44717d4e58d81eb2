// Loudness instead of peak: the BS.1770 measure, the manifest's kinds and targets, and
// rendered files that reach their kind's target without passing the true-peak ceiling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <numbers>

#include "tools/soundgen/loudness.h"
#include "tools/soundgen/manifest.h"
#include "tools/soundgen/render.h"
#include "tools/soundgen/wav_file.h"

namespace {

std::vector<float> Sine(double hz, double amplitude, double seconds) {
  std::vector<float> s(static_cast<std::size_t>(seconds * soundgen::kSampleRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / soundgen::kSampleRate));
  return s;
}

TEST(Loudness, MeasuresAsTheStandardSays) {
  // A 1 kHz tone at -20 dBFS reads -23 LUFS; K-weighting lifts the highs and cuts the lows;
  // a silent half is gated away; silence is silent.
  EXPECT_NEAR(soundgen::IntegratedLoudness(Sine(1000, 0.1, 5), soundgen::kSampleRate), -23.0, 0.1);
  EXPECT_GT(soundgen::IntegratedLoudness(Sine(4000, 0.1, 5), soundgen::kSampleRate), -23.0 + 3);
  EXPECT_LT(soundgen::IntegratedLoudness(Sine(40, 0.1, 5), soundgen::kSampleRate), -23.0 - 3);
  std::vector<float> half = Sine(1000, 0.1, 5);
  half.resize(half.size() * 2, 0.0f);
  EXPECT_NEAR(soundgen::IntegratedLoudness(half, soundgen::kSampleRate), -23.0, 0.2);
  EXPECT_EQ(soundgen::IntegratedLoudness(std::vector<float>(22050, 0.0f), soundgen::kSampleRate),
            soundgen::kSilentLufs);
  // A quarter-rate tone whose samples fall between its crests: the samples read 3 dB
  // below the true peak, which the measure finds.
  std::vector<float> high(22050);
  for (std::size_t i = 0; i < high.size(); ++i)
    high[i] = static_cast<float>(0.5 * std::sin(std::numbers::pi / 2 * double(i) + std::numbers::pi / 4));
  EXPECT_NEAR(soundgen::TruePeakDb(Sine(1000, 0.5, 1)), 20 * std::log10(0.5), 0.05);
  EXPECT_NEAR(soundgen::TruePeakDb(high), 20 * std::log10(0.5), 0.5);
}

TEST(Loudness, KindsTakeTheirTargetAndLevel) {
  const auto m = soundgen::ParseManifest(
      "target speech = -16\ntarget bed = -30\nvoice default = en-us 160 48\n"
      "a\\talk.vgz\n  say: hello\n  kind: speech\n"
      "a\\crowd.vgz\n  sox: synth 1 pinknoise\n  kind: bed\n  level: -5\n"
      "a\\old.vgz\n  sox: synth 1 sine 440\n  peak: -6\n");
  ASSERT_TRUE(m.errors.empty()) << m.errors[0];
  EXPECT_EQ(m.entries[0].targetLufs, -16);
  EXPECT_EQ(m.entries[1].targetLufs, -35);
  EXPECT_EQ(m.entries[2].targetLufs, 0) << "without a kind the peak rules as before";
  const auto bad = soundgen::ParseManifest("voice default = en-us 160 48\na\\b.vgz\n  say: hi\n  kind: cue\n");
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_NE(bad.errors[0].find("no target for the kind cue"), std::string::npos);
  const auto odd = soundgen::ParseManifest(
      "target speech = -16\nvoice default = en-us 160 48\na\\b.vgz\n  say: hi\n  kind: music\n");
  ASSERT_FALSE(odd.errors.empty());
}

TEST(Loudness, RenderedFilesReachTheTargetUnderTheCeiling) {
  char tmpl[] = "/tmp/kvloud.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  // A quiet tone is raised; a spiky sound asked to be loud is limited, not clipped.
  const auto m = soundgen::ParseManifest(
      "target cue = -28\ntarget speech = -12\n"
      "a\\tone.vgz\n  sox: synth 1 sine 880 gain -30\n  kind: cue\n"
      "a\\spiky.vgz\n  sox: synth 0.02 sine 300 pad 0 0.3 repeat 5\n  sox: synth 1.9 pinknoise gain -40\n  kind: "
      "speech\n");
  ASSERT_TRUE(m.errors.empty());
  for (const auto& e : m.entries) {
    std::vector<float> s;
    std::string error;
    ASSERT_TRUE(soundgen::RenderEntry(e, tmpl, s, error)) << error;
    EXPECT_LE(soundgen::TruePeakDb(s), -1.0 + 0.05) << e.name;
    if (e.kind == "cue") EXPECT_NEAR(soundgen::IntegratedLoudness(s, soundgen::kSampleRate), -28, 0.2);
    else EXPECT_GT(soundgen::IntegratedLoudness(s, soundgen::kSampleRate), -20) << "limited, not turned down whole";
  }
  std::filesystem::remove_all(tmpl);
}

// The whole-mix check of the measuring tool on a small recording: one second of a
// quarter-rate tone whose samples sit 3 dB below its crests, and a click at full scale.
TEST(Loudness, PeaksOfARecordingCountFullScaleAndFindTheTruePeak) {
  const std::string wav = std::filesystem::temp_directory_path() / ("kvpeaks" + std::to_string(::getpid()) + ".wav");
  const struct {
    bool click;
    int fullScale;
    double samplePeak, truePeak;
  } cases[] = {{false, 0, -9.03, -6.0}, {true, 1, 0.0, 0.2}};  // a lone click overshoots between samples
  for (const auto& c : cases) {
    std::vector<int16_t> frames(std::size_t{2} * 44100);
    for (std::size_t i = 0; i < 44100; ++i)
      frames[2 * i] = frames[2 * i + 1] =
          static_cast<int16_t>(std::lround(16384 * std::sin(std::numbers::pi / 2 * double(i) + std::numbers::pi / 4)));
    if (c.click) frames[std::size_t{2} * 22050] = 32767;
    const uint32_t bytes = static_cast<uint32_t>(frames.size() * 2);
    FILE* f = std::fopen(wav.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const uint32_t riff = 36 + bytes, fmtSize = 16, rate = 44100, byteRate = rate * 4;
    const uint16_t pcm = 1, channels = 2, align = 4, bits = 16;
    std::fwrite("RIFF", 1, 4, f);
    std::fwrite(&riff, 4, 1, f);
    std::fwrite("WAVEfmt ", 1, 8, f);
    std::fwrite(&fmtSize, 4, 1, f);
    std::fwrite(&pcm, 2, 1, f);
    std::fwrite(&channels, 2, 1, f);
    std::fwrite(&rate, 4, 1, f);
    std::fwrite(&byteRate, 4, 1, f);
    std::fwrite(&align, 2, 1, f);
    std::fwrite(&bits, 2, 1, f);
    std::fwrite("data", 1, 4, f);
    std::fwrite(&bytes, 4, 1, f);
    std::fwrite(frames.data(), 2, frames.size(), f);
    std::fclose(f);
    FILE* p = ::popen((std::string(KV_BINARY_DIR) + "/kickvox-loudness --peaks " + wav).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    EXPECT_EQ(::pclose(p), 0);
    std::map<std::string, double> figures;
    std::istringstream lines(out);
    std::string key;
    double value = 0;
    while (lines >> key >> value) figures[key] = value;
    EXPECT_EQ(figures["full_scale_samples"], c.fullScale) << out;
    EXPECT_NEAR(figures["sample_peak_dbfs"], c.samplePeak, 0.02) << out;
    EXPECT_NEAR(figures["true_peak_dbtp"], c.truePeak, 0.2) << out;
    EXPECT_EQ(figures["blocks"], 10) << out;
    std::filesystem::remove(wav);
  }
}

}  // namespace
