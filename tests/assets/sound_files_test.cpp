// The generated game directory holds every sound the game's tables name, each in
// the loader's format (scrambled canonical PCM WAV; the three plain waves unscrambled),
// mono wherever the game places it in 3D, and each loads with the game's own loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/audio/plain_waves.h"
#include "game/audio/sound.h"
#include "game/audio/vgz_format.h"
#include "game/match/match_sound_table.h"
#include "game/partner/chat_sound_table.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/partner/partner_sound_table.h"
#include "game/profile/send_score_sound_table.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/help_sound_table.h"
#include "game/screens/lesson_sound_table.h"
#include "game/screens/match_time_sound_table.h"
#include "game/screens/menu_sounds.h"
#include "game/screens/speaker_test_sound_table.h"
#include "game/shell/game_state.h"
#include "platform/audio.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// It ends in a slash because it is passed as the directory part, both to the path resolver and as
// game.gameDir for the loader.
const std::string kGameDir = KV_BINARY_DIR "/game/";

// One sound as a table asks for it. is3D decides whether the mono rule applies and which load call
// the last test makes; table is only there so that a failure says where the name came from.
struct GameSound {
  std::string name;
  bool is3D = false;
  std::string table;
};

// Every name the game's sound tables use, straight from the tables.
std::vector<GameSound> AllGameSounds() {
  std::vector<GameSound> all;
  // Plain name lists carry no placement, so their sounds are all taken as 2D.
  auto names = [&](std::span<const std::string> list, const char* table) {
    for (const std::string& n : list) all.push_back({n, false, table});
  };
  auto slots = [&](std::span<const MatchSoundEntry> list, const char* table) {
    for (const MatchSoundEntry& e : list) all.push_back({e.name, e.is3D != 0, table});
  };
  names(MainMenuSoundNames(), "main menu");
  names(DifficultySoundNames(), "difficulty");
  names(NumberSoundNames(), "numbers");
  names(LessonsMenuSoundNames(), "lessons menu");
  names(LessonSoundNames(1), "lesson 1");
  names(LessonSoundNames(2), "lesson 2");
  names(HelpSoundNames(), "help");
  names(MatchTimeSoundNames(), "match time");
  names(PartnerSoundNames(), "partner selection");
  names(ChatSoundNames(), "chat");
  names(SendScoreSoundNames(), "send score");
  slots(MatchSoundEntries(), "match");
  slots(PartnerMatchSoundEntries(), "partner match");
  // Speaker test entries are all marked 3D, so each of them must be mono even if another table
  // uses the same file in 2D.
  for (const SpeakerTestEntry& e : SpeakerTestEntries()) all.push_back({e.name, true, "speaker test"});
  for (const OutcomeSound& o : OutcomeSounds()) all.push_back({o.name, false, "game over"});
  all.push_back({kIntroSoundName, false, "intro"});
  all.push_back({kExitSoundName, false, "exit"});
  all.push_back({kCheckConnectedSoundName, false, "partner menu"});
  return all;
}

// The plain waves' relative names: their formats with an empty game directory.
std::vector<std::string> PlainWaveNames() {
  std::vector<std::string> names;
  for (const char* format : kPlainWaves) {
    char name[200];
    // The empty string fills the directory slot, which leaves the name relative for the resolver.
    // A name of 200 characters or more would be cut, not written past the buffer.
    std::snprintf(name, sizeof name, format, "");
    names.push_back(name);
  }
  return names;
}

// Reads a whole file at once. file_size throws for a path that does not exist, so callers check
// the path first or take it from a directory walk.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(fs::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Reads a little-endian number of up to four bytes, starting from the highest byte: 44 AC 00 00
// (hex) gives 0xAC44, which is 44100.
uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// "" when the image is a canonical 44-byte-header PCM WAV, else the first fault.
std::string CanonicalFault(const uint8_t* w, std::size_t size) {
  // This must come first: the checks below read fixed offsets up to byte 43. A bare header with no
  // samples is refused too.
  if (size <= vgz::kHeaderBytes) return "shorter than a header";
  if (std::memcmp(w, "RIFF", 4) != 0 || std::memcmp(w + 8, "WAVE", 4) != 0) return "no RIFF/WAVE";
  // The RIFF length leaves out the tag and the length field itself, so a 144-byte file must say
  // 136.
  if (Le(w + 4, 4) != size - 8) return "RIFF length is not the file length - 8";
  // The fmt size fixes where the next chunk starts: 12 + 8 + 16 = 36, the offset at which the data
  // tag is expected below.
  if (std::memcmp(w + 12, "fmt ", 4) != 0 || Le(w + 16, 4) != 16) return "not one 16-byte fmt chunk";
  if (Le(w + 20, 2) != 1) return "not PCM";
  const uint32_t channels = Le(w + 22, 2), rate = Le(w + 24, 4), bits = Le(w + 34, 2);
  if (channels < 1 || channels > 2 || bits != 16) return "not 16-bit mono or stereo";
  if (rate < 8000 || rate > 48000) return "odd sample rate";
  // With two bytes per sample, 22050 Hz mono needs an alignment of 2 and a byte rate of 44100;
  // stereo needs 4 and 88200.
  if (Le(w + 32, 2) != channels * 2 || Le(w + 28, 4) != rate * channels * 2) {
    return "block alignment or byte rate inconsistent";
  }
  if (std::memcmp(w + 36, "data", 4) != 0) return "data chunk not at offset 36";
  const uint32_t data = Le(w + 40, 4);
  // The samples must fill the rest of the file exactly and end on a whole frame, so stereo data
  // comes in multiples of four bytes.
  if (data != size - vgz::kHeaderBytes || data % (channels * 2) != 0) {
    return "data length does not match the file";
  }
  return "";
}

// Faults are collected instead of stopping at the first, so one run shows what is wrong across the
// tables.
TEST(GeneratedSounds, EveryTableNameExistsAndEvery3DEntryIsMono) {
  std::vector<std::string> faults;
  for (const GameSound& s : AllGameSounds()) {
    const std::string path = platform::ResolveGamePath(kGameDir, s.name);
    if (path.empty() || !fs::is_regular_file(path)) {
      faults.push_back(s.table + ": " + s.name + " missing");
      continue;
    }
    std::vector<uint8_t> image = ReadBytes(path);
    // The scramble is its own inverse, so the same call turns the stored bytes back into a plain
    // wave.
    vgz::ScrambleHeader(image.data(), image.size());
    const std::string fault = CanonicalFault(image.data(), image.size());
    if (!fault.empty()) {
      // The channel count at byte 22 is read only once the image has passed as canonical, so the
      // offset exists and means what it should.
      faults.push_back(s.table + ": " + s.name + ": " + fault);
    } else if (s.is3D && Le(&image[22], 2) != 1) {
      faults.push_back(s.table + ": " + s.name + " is placed in 3D but is not mono");
    }
  }
  std::string report;
  // Only the first 20 faults are listed, but the message still gives the full count.
  for (std::size_t i = 0; i < faults.size() && i < 20; ++i) report += "\n  " + faults[i];
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << report;
}

TEST(GeneratedSounds, ThePlainWavesAreUnscrambledCanonicalWaves) {
  for (const std::string& name : PlainWaveNames()) {
    const std::string path = platform::ResolveGamePath(kGameDir, name);
    // The test has to stop here for a missing file, because ReadBytes would throw on it.
    ASSERT_TRUE(!path.empty() && fs::is_regular_file(path)) << name << " missing";
    const std::vector<uint8_t> image = ReadBytes(path);
    EXPECT_EQ(CanonicalFault(image.data(), image.size()), "") << name;
  }
}

TEST(GeneratedSounds, EveryVgzFileIsStoredScrambledAndUnscramblesToCanonicalPcm) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kGameDir)) {
    // This walks the folder, not the tables, so files that no table names are checked as well.
    if (!entry.is_regular_file() || entry.path().extension() != ".vgz") continue;
    ++files;
    std::vector<uint8_t> image = ReadBytes(entry.path().string());
    ASSERT_GT(image.size(), vgz::kScrambleRunLength) << entry.path();
    // Checked before unscrambling: a file stored plain would otherwise be scrambled by the next
    // call and fail with a misleading fault.
    EXPECT_NE(std::memcmp(image.data(), "RIFF", 4), 0) << entry.path() << " is not scrambled";
    vgz::ScrambleHeader(image.data(), image.size());
    EXPECT_EQ(CanonicalFault(image.data(), image.size()), "") << entry.path();
  }
  // Without a minimum count, an empty directory would pass.
  EXPECT_GT(files, 200);
}

TEST(GeneratedSounds, TheWholeSetStaysUnderFiftyMegabytes) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kGameDir)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".vgz" || ext == ".wav")) bytes += entry.file_size();
  }
  EXPECT_LT(bytes, 50u * 1000 * 1000);
}

class GameLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // gameDir is set after the reset, so the reset cannot undo it, and before SoundInit.
    ResetGameState();
    game.gameDir = kGameDir;
    // The test links the virtual platform: the loopback device needs no sound card.
    ASSERT_TRUE(SoundInit());
  }
  void TearDown() override { SoundShutdown(); }
};

TEST_F(GameLoader, LoadsEverySoundOfEveryTableAsTheTableLoadsIt) {
  for (const GameSound& s : AllGameSounds()) {
    ASSERT_TRUE(ReadSoundFile(s.name)) << s.name;
    // No unscrambling here: ReadSoundFile leaves the plain image in the shared buffer. It is
    // examined before the load below, which may give that buffer back.
    EXPECT_EQ(CanonicalFault(SoundFileBuffer(), SoundFileBytes()), "") << s.name;
    SoundHandle h = s.is3D ? SoundLoad3D(s.name) : SoundLoad(s.name);
    EXPECT_NE(h, nullptr) << s.table << ": " << s.name;
    SoundRelease(h);
  }
}

}  // namespace
