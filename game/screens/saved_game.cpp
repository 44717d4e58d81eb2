// F2 saves the running match to "game.dat" and ends it; the main menu's load game
// item restores it and deletes the file.
#include "game/screens/screens.h"

#include <array>

#include "game/match/match.h"
#include "game/screens/saved_game_format.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace {

constexpr const char* kSavedGameName = "game.dat";

int32_t ControlledIndex() {
  for (int32_t k = 0; k < kTeamSize; ++k)
    if (game.ownPlayers[k].controlled) return k;
  return kTeamSize;
}

// The stored index of the controlled player as the key that selects him again.
uint32_t SelectionKey(int32_t index) {
  if (index >= 0 && index <= 8) return static_cast<uint32_t>(kKey1 + index);
  if (index == 9) return kKey0;
  if (index == 10) return kKeyEnter;
  return 11;  // selects nobody
}

}  // namespace

SavedMatch CaptureSavedMatch() {
  SavedMatch m;
  m.passDir = game.passDir;
  m.ballHolder = game.ballHolder;
  m.goalsPlayer = game.goalsPlayer;
  m.goalsComputer = game.goalsComputer;
  m.matchMinutes = game.matchMinutes;
  m.clockMinutes = game.clockMinutes;
  m.clockSeconds = game.clockSeconds;
  m.half = game.half;
  m.directionCode = game.directionCode;
  m.reactionCountdown = game.reactionCountdown;
  m.fallCountdown = game.fallCountdown;
  m.controlledIndex = ControlledIndex();
  m.crowdVolume = game.crowdVolume;
  m.difficulty = game.difficulty;
  return m;
}

uint32_t RestoreSavedMatch(const SavedMatch& m) {
  game.passDir = m.passDir;
  game.ballHolder = m.ballHolder;
  game.goalsPlayer = m.goalsPlayer;
  game.goalsComputer = m.goalsComputer;
  game.matchMinutes = m.matchMinutes;
  game.clockMinutes = m.clockMinutes;
  game.clockSeconds = m.clockSeconds;
  game.half = m.half;
  game.directionCode = m.directionCode;
  game.reactionCountdown = m.reactionCountdown;
  game.fallCountdown = m.fallCountdown;
  game.crowdVolume = m.crowdVolume;
  game.difficulty = m.difficulty;
  return SelectionKey(m.controlledIndex);
}

void SaveGame() {
  if (game.saveLocked == 1) return;
  game.saveLocked = 1;
  const SavedMatch m = CaptureSavedMatch();
  std::array<uint8_t, kSavedGameBytes> bytes;
  const std::string path = platform::ResolveGamePath(game.dataDir, kSavedGameName);
  // A save that cannot be written leaves the match running; F2 stays locked.
  if (!EncodeSavedMatch(m, bytes) || path.empty() || !platform::WriteFileReplacing(path, bytes.data(), bytes.size()))
    return;
  LeaveMatch();
}

bool LoadSavedGame() {
  const std::string path = platform::ResolveGamePath(game.dataDir, kSavedGameName);
  if (path.empty()) return false;
  // One byte more than the layout, so that a longer file is told apart.
  std::array<uint8_t, kSavedGameBytes + 1> bytes{};
  const int64_t read = platform::ReadFileInto(path, bytes.data(), bytes.size());
  if (read < 0) return false;
  SavedMatch m;
  if (!DecodeSavedMatch(bytes.data(), static_cast<std::size_t>(read), m)) return false;

  ResetPlayers();
  const uint32_t selectionKey = RestoreSavedMatch(m);
  // The save is used up only once the match can really run: missing match sounds
  // must not cost the player his saved game.
  if (!LoadMatchSounds()) return false;
  (void)platform::RemoveFile(path);
  SwitchScreen(SCREEN_MATCH);
  ClearTransientFlags();
  game.saveLocked = 0;
  // A restored match is a running match against the computer: the result of the
  // match played before it must not be announced or sent for this one.
  game.matchPoints = 0;
  game.outcomeCode = kOutcomeGameOver;
  game.level = 1;
  game.ballHolder = OurSideHolds(game.ballHolder) ? 1 : 101;
  DrawMatchParameters();
  ResumeMatch();
  platform::ClockSleep(600);
  SelectPlayer(game.ballHolder == 1 ? kKey1 : selectionKey);
  return true;
}
