// The fuzz rig's game directory, its watch (nothing but the saved partner matches in
// "from" may change), and the findings.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>

#include "game/audio/plain_waves.h"
#include "game/partner/chat_sound_table.h"
#include "game/partner/partner_match_sound_table.h"
#include "game/partner/partner_sound_table.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/saved_game_format.h"
#include "tests/fuzz/partner/partner_fuzz_internal.h"
#include "tests/support/game_dir.h"

namespace fuzzrig {
namespace {

namespace fs = std::filesystem;

struct Stamp {
  int64_t size = 0;
  int64_t mtime = 0;
  int64_t ctime = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {-1, -1, -1};
  return {st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

std::map<std::string, Stamp> Snapshot() {
  std::map<std::string, Stamp> out;
  const std::string root = GameDirPath();
  out["."] = StampOf(root);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = it->path().string().substr(root.size());
    if (relative == "from") {
      it.disable_recursion_pending();
      continue;
    }
    out[relative] = StampOf(it->path().string());
  }
  return out;
}

// The folders of the baseline: any file made, renamed or removed in one changes its stamp.
std::map<std::string, Stamp> FolderStamps(const std::map<std::string, Stamp>& files) {
  std::map<std::string, Stamp> out;
  for (const auto& [name, stamp] : files)
    if (name == "." || fs::is_directory(GameDirPath() + name)) out[name] = StampOf(GameDirPath() + name);
  return out;
}

std::map<std::string, Stamp>& Baseline(bool foldersOnly) {
  static std::map<std::string, Stamp> folders, files;
  return foldersOnly ? folders : files;
}

std::string Compare(const std::map<std::string, Stamp>& before, const std::map<std::string, Stamp>& now) {
  for (const auto& [name, stamp] : now) {
    const auto it = before.find(name);
    if (it == before.end()) return "a new file " + name;
    if (!(it->second == stamp)) return name + " changed";
  }
  for (const auto& [name, stamp] : before)
    if (!now.count(name)) return name + " went";
  return {};
}

std::deque<std::string>& Trace() {
  static std::deque<std::string> lines;
  return lines;
}

testkit::GameDir& MakeGameDir() {
  static testkit::GameDir dir;
  dir.WriteStartupFiles(100, 100);
  // The plain waves play to their end inside the game's call: short ones keep runs quick.
  for (const char* format : kPlainWaves) {
    std::string relative = format;
    relative.erase(0, 2);  // the game directory's "%s"
    dir.WriteFile(relative, testkit::MakeWav(22050, 1, testkit::Tone(22050, 1, 550, 20)));
  }
  for (const std::string& name : PartnerSoundNames()) dir.WriteSound(name, 100);
  dir.WriteSound(kCheckConnectedSoundName, 100);
  for (const MatchSoundEntry& e : PartnerMatchSoundEntries()) dir.WriteSound(e.name, 100);
  for (const OutcomeSound& o : OutcomeSounds()) dir.WriteSound(o.name, 100);
  for (const std::string& name : ChatSoundNames()) dir.WriteSound(name, 100);
  dir.WriteText("config.dat", "Anna\nAmes\nnone\nanna");
  dir.WriteText("settings.ini", "serviceUrl = http://service.test\npeerPortBase = " + std::to_string(kPortBase) +
                                    "\nlistenAddress = 0.0.0.0\ninstallationId = fuzz-anna\n");
  fs::create_directory(fs::path(dir.path()) / "from");
  return dir;
}

}  // namespace

const std::string& GameDirPath() {
  static const std::string path = [] {
    const std::string p = MakeGameDir().path();
    return p;
  }();
  return path;
}

void ResetRecords(bool savedRecord) {
  static bool watched = false;
  if (!watched) {
    // The start-up of a first game may write its settings: the watch begins after one.
    SimOptions options;
    options.dir = GameDirPath();
    options.noRender = true;
    const Sim first(options, [](const std::string&) {});
  }
  const fs::path from = fs::path(GameDirPath()) / "from";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec)) fs::remove_all(entry.path(), ec);
  if (savedRecord) {
    // The partner's match as this side saved it: its team ahead 2 to 1, late in the first half.
    // In file order: pass direction, holder, goals both ways, minutes, clock, half, ...
    SavedMatch m;
    if (!DecodeSavedMatchFields("1|104|2|1|20|7|30|1|1|7|600|3|-500|6|", m, SavedRecordKind::Partner))
      Fail("setup: the saved match does not decode");
    std::array<uint8_t, kSavedGameBytes> bytes{};
    if (!EncodeSavedMatch(m, bytes)) Fail("setup: the saved match does not encode");
    std::FILE* f = std::fopen((from / "bert.dat").c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail("setup: cannot write the record");
    std::fclose(f);
  }
  if (!watched) {
    watched = true;
    Baseline(false) = Snapshot();
    Baseline(true) = FolderStamps(Baseline(false));
  }
}

std::string FoldersChanged() {
  for (const auto& [name, stamp] : Baseline(true))
    if (!(StampOf(GameDirPath() + name) == stamp)) return "the folder " + name;
  return {};
}

std::string FilesChanged() {
  std::string changed = Compare(Baseline(false), Snapshot());
  if (!changed.empty()) return changed;
  // In "from" only the partner's record, or the temporary of a save cut short.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(GameDirPath()) / "from", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("bert.dat", 0) != 0 || !entry.is_regular_file()) return "from/" + name + " written";
  }
  return {};
}

void KeepTrace(const std::string& line) {
  std::deque<std::string>& lines = Trace();
  lines.push_back(line);
  if (lines.size() > 80) lines.pop_front();
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "\n==== partner fuzz finding: %.*s\n---- the last trace lines:\n", static_cast<int>(what.size()),
               what.data());
  for (const std::string& line : Trace()) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzrig
