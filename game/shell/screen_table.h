#pragma once
// The screen table: each screen's entry, tick and key routines (private to the shell).
#include <cstdint>

struct ScreenHandlers {
  uint32_t screen;
  bool (*enter)();
  void (*tick)();
  // False asks for the program to close (only the main menu's quit does).
  bool (*keyDown)(uint32_t key, int repeat, int leftHand);
  void (*keyUp)(uint32_t key);
};

// The handlers of a screen, or null for a screen without any.
[[nodiscard]] const ScreenHandlers* ScreenHandlersOf(uint32_t screen);
