/*
 * Counts nested network waits and keeps the keys that arrive meanwhile, in order, until they are
 * taken. Only the outermost NetworkWait runs the start hook. The state is shared by the whole
 * program without a lock, so its users must stay on one thread.
 */
#include "platform/network_wait.h"

#include <algorithm>
#include <utility>

#include "platform/keys.h"

namespace platform {

namespace {

int depth = 0;
std::vector<HeldKey> held;
WaitPump pump;
std::function<void()> startHook;

bool IsEscapeDown(const HeldKey& k) { return k.key == kKeyEscape && (k.keyDataHigh & 0x8000u) == 0; }

}  // namespace

NetworkWait::NetworkWait() {
  if (depth++ == 0 && startHook) startHook();
}

NetworkWait::~NetworkWait() { --depth; }

bool InNetworkWait() { return depth > 0; }

void HoldKey(const HeldKey& key) { held.push_back(key); }

// Keys held before the Escape are dropped with it: A, Escape down, Escape up, B leaves just B.
bool TakeHeldEscape() {
  const auto escape = std::find_if(held.begin(), held.end(), IsEscapeDown);
  if (escape == held.end()) return false;
  // Its key-up goes with it too: the game never saw it go down.
  auto after = escape + 1;
  if (after != held.end() && after->key == kKeyEscape) ++after;
  held.erase(held.begin(), after);
  return true;
}

std::vector<HeldKey> TakeHeldKeys() { return std::exchange(held, {}); }

void SetWaitPump(WaitPump p) { pump = std::move(p); }
const WaitPump& CurrentWaitPump() { return pump; }
void SetWaitStartHook(std::function<void()> hook) { startHook = std::move(hook); }

}  // namespace platform
