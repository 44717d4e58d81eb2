#pragma once
// The main window's events, as the window (Qt) or the headless driver delivers
// them, and the screen dispatcher.
#include <cstdint>

// Start-up: directories, profile, sound, timer, menu sound sets. Closes the window on failure.
void OnInitDialog();
// After the picture is drawn: the first paint after a good start-up starts the intro.
void OnPaint();
void OnTimer(int timerId);
void OnDestroy();
// The help request (F1).
void WinHelp();

enum class MessageKind { KeyDown, KeyUp, Registered, Other };

struct WindowMessage {
  MessageKind kind = MessageKind::Other;
  uint32_t id = 0;           // registered message number
  uint32_t key = 0;          // virtual-key code
  uint32_t keyDataHigh = 0;  // high word of the key data
  uintptr_t wparam = 0;
};

// True when the message was consumed; false lets the window's default handling run
// (typed characters then reach the focused chat box).
// Keys are those of the player's keys.ini, rewritten into the defaults the screens read.
bool PreTranslateMessage(const WindowMessage& message);
// In chat mode: true when the chat takes this key (a chat key, or one moved away);
// every other key types into the focused box.
[[nodiscard]] bool ChatTakesKey(const WindowMessage& message);

struct KeyFlags {
  int repeat;
  int leftHand;
};
[[nodiscard]] KeyFlags KeyFlagsOf(uint32_t keyDataHigh);

// The one way a screen changes: sets screen and traces the change ("screen").
// EnterScreen then runs the screen's entry routine from the screen table and gives its
// result (true when there is none); SwitchScreen does not, for a screen whose sounds
// and state the caller has already set up (a return to a menu, a restored match).
bool EnterScreen(uint32_t screen);
void SwitchScreen(uint32_t screen);

void dispatchTick();
// 0 when the program is to close.
int dispatchKeyDown(uint32_t key, int repeat, int leftHand);
void dispatchKeyUp(uint32_t key);

inline constexpr const char* kMainWindowTitle = "Kickvox";
