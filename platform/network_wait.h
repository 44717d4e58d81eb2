#pragma once
// Waits for the network on the game thread: a service request, a peer connect or send.
// While one runs, the window holds the player's keys instead of handing them to the game
// and the tick stands still; the keys reach the game once the wait is over. An Escape
// among them is first offered to the caller of the waiting operation, which then gives up
// what it was doing instead of finishing it late.
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct HeldKey {
  uint32_t key;
  uint32_t keyDataHigh;  // as the key message carries it: bit 15 set on a key-up
};

// Marks a wait for its lifetime; waits may nest.
class NetworkWait {
 public:
  NetworkWait();
  ~NetworkWait();
  NetworkWait(const NetworkWait&) = delete;
  NetworkWait& operator=(const NetworkWait&) = delete;
};
[[nodiscard]] bool InNetworkWait();

// The window, for a key that comes during a wait.
void HoldKey(const HeldKey& key);
// True when an Escape pressed during a wait is still held: it is taken, with the keys
// held before it (they were meant for what is given up); those after it stay held.
[[nodiscard]] bool TakeHeldEscape();
// The held keys, oldest first; none stay held.
[[nodiscard]] std::vector<HeldKey> TakeHeldKeys();

// Runs over and over while a service request waits on a thread of its own: the window
// serves its own events there (not the sockets'). Without one the request just blocks.
using WaitPump = std::function<void()>;
void SetWaitPump(WaitPump pump);
[[nodiscard]] const WaitPump& CurrentWaitPump();
// Called as each outermost wait begins: the headless driver presses keys "during" it here.
void SetWaitStartHook(std::function<void()> hook);

}  // namespace platform
