// The ".vgz" loader: the scramble, missing and odd files, the 10,000,000-byte limit.
#include <gtest/gtest.h>

#include <cstring>

#include "game/audio/sound.h"
#include "game/audio/vgz_format.h"
#include "tests/support/rendered_audio.h"

namespace {

using testkit::MakeWav;
using testkit::Tone;

// The alias gives these tests their own suite name; the temporary game directory and Render come
// from the base fixture.
class Loader : public testkit::RenderedAudio {};

TEST(Scramble, IsItsOwnInverseAndCoversTheHeader) {
  std::vector<uint8_t> plain = MakeWav(22050, 1, Tone(22050, 1, 440, 50));
  std::vector<uint8_t> scrambled = plain;
  vgz::ScrambleHeader(scrambled.data(), scrambled.size());
  EXPECT_NE(std::memcmp(scrambled.data(), "RIFF", 4), 0);
  // The scrambled run must reach at least to the end of the header, or part of it would be stored
  // readable.
  EXPECT_GE(vgz::kScrambleRunLength, vgz::kHeaderBytes);
  vgz::ScrambleHeader(scrambled.data(), scrambled.size());
  EXPECT_EQ(scrambled, plain);
  // Data shorter than one run is reversed as a whole, without reading past its end.
  std::vector<uint8_t> tiny = {1, 2, 3};
  vgz::ScrambleHeader(tiny.data(), tiny.size());
  EXPECT_EQ(tiny, (std::vector<uint8_t>{3, 2, 1}));
}

TEST_F(Loader, ScrambledFileReadsBackAsThePlainWave) {
  const std::vector<uint8_t> plain = MakeWav(22050, 1, Tone(22050, 1, 440, 100));
  for (const char* name : {"menu\\a.vgz", "menu\\b.wav"}) {
    std::vector<uint8_t> stored = plain;
    vgz::ScrambleHeader(stored.data(), stored.size());
    dir.WriteFile(name, stored);
    ASSERT_TRUE(ReadSoundFile(name)) << name;
    // The sizes must agree before memcmp reads plain.size() bytes from the shared buffer.
    ASSERT_EQ(SoundFileBytes(), plain.size());
    EXPECT_EQ(std::memcmp(SoundFileBuffer(), plain.data(), plain.size()), 0) << name;
    SoundHandle h = SoundLoad(name);
    EXPECT_NE(h, nullptr) << name << ": a .wav name is unscrambled like a .vgz";
    SoundRelease(h);
  }
}

TEST_F(Loader, MissingOrEmptyFilesGiveNullAndLeaveEarlierHandles) {
  dir.WriteSound("menu\\good.vgz", 200);
  dir.WriteFile("menu\\empty.vgz", {});
  // Exactly as long as a header, with no samples behind it, and its zero bytes hold no RIFF tag
  // either way round.
  dir.WriteFile("menu\\header_only.vgz", std::vector<uint8_t>(44, 0));
  SoundHandle good = SoundLoad("menu\\good.vgz");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(SoundLoad("menu\\missing.vgz"), nullptr);
  EXPECT_EQ(SoundLoad("menu\\empty.vgz"), nullptr);
  EXPECT_EQ(SoundLoad("menu\\header_only.vgz"), nullptr);
  // Played only after the three failed loads, to show that they did not disturb a handle made
  // earlier.
  SoundPlay(good, 0, 0);
  EXPECT_TRUE(SoundIsPlaying(good));
  SoundRelease(good);
}

TEST_F(Loader, TheTenMillionByteLimit) {
  // Exactly 10,000,000 bytes: header plus 9,999,956 bytes of 16-bit mono.
  const std::size_t samples = (kSoundFileBufferSize - 44) / 2;
  // The sample count is (10,000,000 - 44) / 2 = 4,999,978, which makes the file fill the buffer to
  // the last byte.
  std::vector<uint8_t> exact = MakeWav(44100, 1, std::vector<int16_t>(samples, 1000));
  ASSERT_EQ(exact.size(), kSoundFileBufferSize);
  vgz::ScrambleHeader(exact.data(), exact.size());
  dir.WriteFile("big\\exact.vgz", exact);
  SoundHandle h = SoundLoad("big\\exact.vgz");
  EXPECT_NE(h, nullptr);
  SoundRelease(h);

  // Longer: only the first 10,000,000 bytes are read, and the sound is cut there.
  std::vector<uint8_t> longer = MakeWav(44100, 1, std::vector<int16_t>(samples + 5000, 1000));
  vgz::ScrambleHeader(longer.data(), longer.size());
  dir.WriteFile("big\\longer.vgz", longer);
  h = SoundLoad("big\\longer.vgz");
  EXPECT_NE(h, nullptr);
  SoundRelease(h);
  // A direct read shows the cut itself: the file is 10,010,000 bytes long, but only the buffer
  // size is reported.
  ASSERT_TRUE(ReadSoundFile("big\\longer.vgz"));
  EXPECT_EQ(SoundFileBytes(), kSoundFileBufferSize);
  // A direct ReadSoundFile leaves the buffer held, so the caller has to give it back.
  SoundFileBufferRelease();
}

// Follows the shared buffer through its owners: a load gives it back by itself, a direct read
// leaves that to the caller, and a hold keeps it across loads until the hold's scope ends.
TEST_F(Loader, TheFileBufferIsHeldOnlyWhileLoading) {
  dir.WriteSound("t\\held.vgz", 100);
  SoundHandle h = SoundLoad("t\\held.vgz");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SoundFileBuffer(), nullptr) << "given back once the sound holds its samples";
  SoundRelease(h);
  ASSERT_TRUE(ReadSoundFile("t\\held.vgz"));
  EXPECT_NE(SoundFileBuffer(), nullptr);
  SoundFileBufferRelease();
  EXPECT_EQ(SoundFileBuffer(), nullptr);
  EXPECT_EQ(SoundLoad("t\\missing.vgz"), nullptr);
  EXPECT_EQ(SoundFileBuffer(), nullptr) << "a failed load gives it back too";
  {
    // The inner braces matter: the hold ends with them, and the check after the block relies on
    // that.
    const SoundFileBufferHold hold;  // as a set loads
    h = SoundLoad("t\\held.vgz");
    EXPECT_NE(SoundFileBuffer(), nullptr) << "kept for the next file of the set";
    SoundRelease(h);
  }
  EXPECT_EQ(SoundFileBuffer(), nullptr) << "given back as the set is loaded";
}

TEST_F(Loader, HeaderPromisingMoreThanTheFileHoldsIsCutToWhatIsThere) {
  std::vector<uint8_t> wav = MakeWav(22050, 1, Tone(22050, 1, 440, 100));
  // The four bytes read as 0x7FFFFFFF, about 2 GB, while the file has 2205 samples, or 4410 bytes.
  // They are changed before scrambling, so the loader sees the false length after unscrambling.
  wav[40] = 0xFF;  // data length far beyond the file
  wav[41] = 0xFF;
  wav[42] = 0xFF;
  wav[43] = 0x7F;
  vgz::ScrambleHeader(wav.data(), wav.size());
  dir.WriteFile("menu\\liar.vgz", wav);
  SoundHandle h = SoundLoad("menu\\liar.vgz");
  ASSERT_NE(h, nullptr);
  SoundPlay(h, 0, 0);
  // 150 ms is longer than the 100 ms of real sound but far shorter than the promised length, so it
  // tells the two apart.
  Render(150);
  EXPECT_FALSE(SoundIsPlaying(h)) << "it plays the 100 ms that exist, no more";
  SoundRelease(h);
}

TEST_F(Loader, ThreeDimensionalLoadsNeedMono) {
  dir.WriteSound("level1\\mono.vgz", 100, 440, 1);
  dir.WriteSound("level1\\stereo.vgz", 100, 440, 2);
  SoundHandle mono = SoundLoad3D("level1\\mono.vgz");
  EXPECT_NE(mono, nullptr);
  EXPECT_EQ(SoundLoad3D("level1\\stereo.vgz"), nullptr);
  // The same stereo file loads in 2D, so the refusal above comes from the 3D rule and not from a
  // bad file.
  SoundHandle stereo2D = SoundLoad("level1\\stereo.vgz");
  EXPECT_NE(stereo2D, nullptr);
  SoundRelease(mono);
  SoundRelease(stereo2D);
}

}  // namespace
