#pragma once
// The game's side of the speech relay Voxlink: texts travel through the clipboard and
// the registered message "WM_VOXLINK"; the windows find each other by title.
#include <cstdint>
#include <string_view>

inline constexpr const char* kRelayMessageName = "WM_VOXLINK";
inline constexpr const char* kRelayWindowTitle = "Kickvox speech";
inline constexpr const char* kRelayProgram = "Voxlink";  // in the helpers folder

// First parameter of "WM_VOXLINK" (the second is always 0).
inline constexpr uintptr_t kRelayGone = 0;   // relay to game: cannot speak, or closing
inline constexpr uintptr_t kRelaySpeak = 1;  // relay to game: ready; game to relay: speak the clipboard
inline constexpr uintptr_t kRelayQuit = 2;   // game to relay

// Start-up: speechMessage = the number of "WM_VOXLINK" (0 if it fails), speechWindow = 0.
void RelayRegister();
// Entering partner play: takes a running relay, else launches the helpers folder's
// Voxlink without waiting (none while the player's config folder holds "speech-off"); its code 1 arrives later through
// RelayNotify.
void RelayStart();
// Every message of the main window goes through here; only "WM_VOXLINK" from the relay
// changes speechWindow. Routing continues afterwards as usual.
void RelayNotify(uint32_t message, uintptr_t wparam);
// Hands text to the relay (clipboard, then code 1 posted). Callers check speechWindow first.
void RelaySpeak(std::string_view text);
// Cuts off the speech in progress: speaks a single space and waits until the relay has taken it.
void RelaySilence();
// Leaving partner play: tells a known relay to quit. speechWindow is cleared by its code 0.
void RelayStop();
