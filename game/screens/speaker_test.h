#pragma once
// The speaker test: four phrases from front left, front right, rear left, rear right.

// Plays all four to their end, then returns to the main menu; false when a sound
// cannot be prepared (nothing is played).
[[nodiscard]] bool RunSpeakerTest();
