#pragma once
// The intro phrase at start-up; it ends by itself or on Ctrl, then the main menu opens.
#include <cstdint>

void StartIntro();
void IntroTick();
void IntroKey(uint32_t key);
// The main menu's first entry after the intro.
void EnterMainMenu();  // defined with the main menu
