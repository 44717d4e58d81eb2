/*
 * Pairs the path lists of four menu sound sets with the handles and released flags kept in the
 * shared game state, and passes both to the sound set loader and releaser. At start-up the sets
 * are loaded whole. Around a match, a second grouping drops what the match does not speak and
 * later brings it back, while the number words stay loaded. A path's position is the index of its
 * handle, so reordering a list changes what a screen says.
 */
#include "game/screens/menu_sounds.h"

#include <array>
#include <cstdio>

#include "game/screens/screens.h"
#include "game/shell/game_state.h"

namespace {

// Slots 0 to 9 follow the main menu index, hint first; slots 10 to 12 lie past the last item and
// are reached by their own index.
const std::array<std::string, kMainMenuSoundCount> kMainMenu = {
    "menu\\arrows.vgz",
    "menu\\start_game.vgz",
    "menu\\load_game.vgz",
    "menu\\play_with_partner.vgz",
    "menu\\learn_game_sounds.vgz",
    "menu\\final_score.vgz",
    "menu\\send_score.vgz",
    "menu\\test_speakers.vgz",
    "menu\\time.vgz",
    "menu\\quit.vgz",
    "menu\\bgrn.vgz",
    "menu\\cant_load_game.vgz",
    "menu\\nothing_to_send.vgz",
};

const std::array<std::string, kDifficultySoundCount> kDifficulty = {
    "difficulty\\difficulty_arrows.vgz",
    "difficulty\\easy.vgz",
    "difficulty\\middle.vgz",
    "difficulty\\hard1.vgz",
    "difficulty\\super.vgz",
    "difficulty\\hard.vgz",
    "game\\return_to_menu.vgz",
};

const std::array<std::string, kLessonsMenuSoundCount> kLessonsMenu = {
    "Levels\\level_arrows.vgz",
    "Levels\\1.vgz",
    "Levels\\2.vgz",
    "game\\return_to_preview_menu.vgz",
};

// Slots 0..20 the numbers, 21..27 the tens 30..90, then fixed words, 38..63 the letters A..Z.
std::array<std::string, kNumberSoundCount> MakeNumberNames() {
  std::array<std::string, kNumberSoundCount> names;
  char name[32];
  for (int slot = 0; slot <= 20; ++slot) {
    std::snprintf(name, sizeof name, "score\\%d.vgz", slot);
    names[slot] = name;
  }
  for (int slot = 21; slot <= 27; ++slot) {
    // Maps slot 21 to 30 and slot 27 to 90, so a ten's slot is its digit plus 18, which the spoken
    // numbers rely on.
    std::snprintf(name, sizeof name, "score\\%d.vgz", 10 * slot - 180);
    names[slot] = name;
  }
  names[28] = "score\\hundred.vgz";
  names[29] = "score\\thousand.vgz";
  names[30] = "score\\say_final_score.vgz";
  names[31] = "score\\score_arrows.vgz";
  names[32] = "score\\your_current_score.vgz";
  names[33] = "score\\say_points.vgz";
  names[34] = "score\\SayLivesRemaining.vgz";
  names[35] = "game\\return_to_menu.vgz";
  names[36] = "game\\made_it.vgz";
  names[37] = "game\\not_enough.vgz";
  for (int slot = 38; slot <= 63; ++slot) {
    // Relies on ASCII: slot 38 gives 65, the letter A, and slot 63 gives 90, the letter Z.
    std::snprintf(name, sizeof name, "score\\%c.vgz", 27 + slot);
    names[slot] = name;
  }
  return names;
}

// Filled at run time during static initialization, so a static initializer in another source file
// must not read these names.
const std::array<std::string, kNumberSoundCount> kNumbers = MakeNumberNames();

// The first of the number slots a match never says: the score's words, then the letters.
constexpr std::size_t kScoreWordsFirst = 30;

// Borrows everything: the spans and the flag reference point into the game state and the constant
// lists, so a release or load through it changes the shared flag itself.
struct SetOfSounds {
  std::span<SoundHandle> handles;
  std::span<const std::string> names;
  uint8_t& released;
};

// The last entry cuts handles and names at the same slot to keep them paired, and has its own flag
// because slots 0 to 29 stay loaded.
std::array<SetOfSounds, 4> UnheardInMatch() {
  return {{{game.mainMenuSounds, kMainMenu, game.mainMenuReleased},
           {game.difficultySounds, kDifficulty, game.difficultyReleased},
           {game.lessonsMenuSounds, kLessonsMenu, game.lessonsMenuReleased},
           {std::span(game.numberSounds).subspan(kScoreWordsFirst), std::span(kNumbers).subspan(kScoreWordsFirst),
            game.scoreWordsReleased}}};
}

}  // namespace

std::span<const std::string> MainMenuSoundNames() { return kMainMenu; }
std::span<const std::string> DifficultySoundNames() { return kDifficulty; }
std::span<const std::string> NumberSoundNames() { return kNumbers; }
std::span<const std::string> LessonsMenuSoundNames() { return kLessonsMenu; }

bool LoadMainMenuSounds() { return SoundSetLoad(game.mainMenuSounds, kMainMenu, game.mainMenuReleased); }
bool LoadDifficultySounds() { return SoundSetLoad(game.difficultySounds, kDifficulty, game.difficultyReleased); }
bool LoadNumberSounds() { return SoundSetLoad(game.numberSounds, kNumbers, game.numberSoundsReleased); }
bool LoadLessonsMenuSounds() { return SoundSetLoad(game.lessonsMenuSounds, kLessonsMenu, game.lessonsMenuReleased); }

// Stops at the first set that fails; sets loaded before it are not released here.
bool LoadMenuSounds() {
  return LoadMainMenuSounds() && LoadDifficultySounds() && LoadNumberSounds() && LoadLessonsMenuSounds();
}

void ReleaseMenuSounds() {
  ReleaseMainMenuSounds();
  ReleaseDifficultySounds();
  ReleaseLessonsMenuSounds();
  ReleaseNumberSounds();
}

void ReleaseMainMenuSounds() { SoundSetRelease(game.mainMenuSounds, game.mainMenuReleased); }
void ReleaseDifficultySounds() { SoundSetRelease(game.difficultySounds, game.difficultyReleased); }
void ReleaseNumberSounds() { SoundSetRelease(game.numberSounds, game.numberSoundsReleased); }
void ReleaseLessonsMenuSounds() { SoundSetRelease(game.lessonsMenuSounds, game.lessonsMenuReleased); }

void ReleaseSoundsUnheardInMatch() {
  for (const SetOfSounds& s : UnheardInMatch()) SoundSetRelease(s.handles, s.released);
}

void LoadSoundsUnheardInMatch() {
  // Only sets marked as released are loaded, so calling this when nothing was dropped does
  // nothing. One failure does not keep the later sets from loading.
  for (const SetOfSounds& s : UnheardInMatch())
    if (s.released) (void)SoundSetLoad(s.handles, s.names, s.released);
}
