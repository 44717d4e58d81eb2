/*
 * Takes over the player's files from the game directory into his own folders and reports the
 * outcome. TakeFile and TakeFolder do the work and sort each result through Note into one Taken,
 * from which TakeOverOldFiles prints its messages and makes its count. A file already at the new
 * place is never replaced, so a later run takes up only what is still to be moved.
 */
#include "game/shell/player_files.h"

#include <cstdio>
#include <vector>

#include "common/profile/profile.h"
#include "game/shell/settings.h"
#include "platform/files.h"

namespace {

// `moved` and `copied` hold new paths, `left` holds old ones: each names where the player finds
// the file now.
struct Taken {
  std::vector<std::string> moved, copied, left;
};

void Note(Taken& t, platform::MoveResult r, const std::string& from, const std::string& to) {
  if (r == platform::MoveResult::kMoved) t.moved.push_back(to);
  else if (r == platform::MoveResult::kCopied) t.copied.push_back(to);
  else t.left.push_back(from);
}

std::string Child(const std::string& folder, const std::string& name) {
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

void TakeFile(Taken& t, const std::string& from, const std::string& to) {
  // Nothing to take, or a file already there, is no failure, so neither is noted.
  if (!platform::FileExists(from) || platform::FileExists(to)) return;
  Note(t, platform::MoveFileNoReplace(from, to), from, to);
}

// The partner records: the whole folder in one rename when the new place has none,
// else (or across file systems) record by record.
void TakeFolder(Taken& t, const std::string& from, const std::string& to) {
  if (!platform::FileExists(from)) return;
  // A whole-folder rename is noted as one entry, however many records it holds.
  if (!platform::FileExists(to) && platform::MoveFileNoReplace(from, to) == platform::MoveResult::kMoved) {
    t.moved.push_back(to);
    return;
  }
  // Without a target folder no record can be moved, so the old folder is reported as a whole.
  if (!platform::FileExists(to) && !platform::MakeFolder(to)) {
    t.left.push_back(from);
    return;
  }
  // Records whose name exists at the new place stay behind, and the old folder is then not empty.
  for (const std::string& name : platform::FolderEntries(from)) TakeFile(t, Child(from, name), Child(to, name));
  (void)platform::RemoveEmptyFolder(from);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// The old file's name as it lies ("Config.dat" too), or the name itself when there is none.
std::string Old(const std::string& dir, const char* name) {
  const std::string path = platform::ResolveGamePath(dir, name);
  return path.empty() ? dir + name : path;
}

}  // namespace

int TakeOverOldFiles(const std::string& gameDir, const std::string& configDir, const std::string& dataDir) {
  if (gameDir.empty()) return 0;
  Taken t;
  // The paths are compared as text and names are appended directly, so each folder must end with
  // its separator. The two targets are tested apart, as only one of them may be the game
  // directory.
  if (configDir != gameDir) {
    TakeFile(t, Old(gameDir, profile::kFileName), configDir + profile::kFileName);
    TakeFile(t, Old(gameDir, kSettingsFileName), configDir + kSettingsFileName);
  }
  if (dataDir != gameDir) {
    TakeFile(t, Old(gameDir, "game.dat"), dataDir + "game.dat");
    TakeFolder(t, Old(gameDir, "from"), dataDir + "from");
  }
  if (!t.moved.empty())
    std::fprintf(stderr, "kickvox: your files from the game directory %s now live in your own folders: %s\n",
                 gameDir.c_str(), Joined(t.moved).c_str());
  if (!t.copied.empty())
    std::fprintf(stderr, "kickvox: copied into your own folders (the old ones in %s could not be removed): %s\n",
                 gameDir.c_str(), Joined(t.copied).c_str());
  if (!t.left.empty())
    std::fprintf(stderr, "kickvox: could not take over into your own folders, left where they are: %s\n",
                 Joined(t.left).c_str());
  // Files left behind are not counted, and a folder renamed whole counts as one.
  return static_cast<int>(t.moved.size() + t.copied.size());
}
