#pragma once
// The menu sound sets loaded at start-up: their file lists (in index order),
// loaders and releasers. Their screens use the handles kept in GameState.
#include <span>
#include <string>

[[nodiscard]] std::span<const std::string> MainMenuSoundNames();
[[nodiscard]] std::span<const std::string> DifficultySoundNames();
[[nodiscard]] std::span<const std::string> NumberSoundNames();
[[nodiscard]] std::span<const std::string> LessonsMenuSoundNames();

// The intro phrase played on the first paint.
inline constexpr const char* kIntroSoundName = "game\\game_intro.vgz";

[[nodiscard]] bool LoadMainMenuSounds();
[[nodiscard]] bool LoadDifficultySounds();
[[nodiscard]] bool LoadNumberSounds();
[[nodiscard]] bool LoadLessonsMenuSounds();
void ReleaseMainMenuSounds();
void ReleaseDifficultySounds();
void ReleaseNumberSounds();
void ReleaseLessonsMenuSounds();
