#pragma once
// The difficulty menu: five levels and the return phrase; Enter on a level starts a match.
#include <cstdint>

bool EnterDifficultyMenu();  // always true
void DifficultyTick();
void DifficultyKey(uint32_t key);
void AnnounceDifficultyItem();
void StopDifficultySounds();
