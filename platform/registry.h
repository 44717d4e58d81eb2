#pragma once
// Registered messages and titled top-level windows across the processes of one user.
// A published window is a Unix-domain socket in the user's private runtime directory
// ($XDG_RUNTIME_DIR/kickvox, else kickvox-<uid> in $TMPDIR or /tmp, with mode 0700; when
// someone else holds that name, a fresh private folder whose name the programs we start
// inherit); only processes of the same user are heard (peer credentials are checked on
// every message).
#include <cstdint>
#include <functional>

#include "platform/window.h"

namespace platform {

// A message number that is the same for a name in every process (0xC000..0xFFFF).
[[nodiscard]] uint32_t RegisterWindowMessageId(const char* name);
// The live top-level window with exactly this title, 0 when there is none.
[[nodiscard]] WindowHandle FindWindowByTitle(const char* title);

// Delivers without waiting; false when the window is gone or cannot be reached.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Delivers and waits until the window's handler has returned (at most 5 seconds);
// false when it could not be delivered or no answer came.
bool SendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Qt part (kv_platform_real): runs on the Qt event loop of the calling thread.
using WindowMessageHandler = std::function<void(uint32_t message, uintptr_t wparam, intptr_t lparam)>;
// Makes a window with this title findable and routes the messages it receives to the
// handler, one at a time, in arrival order. 0 when it cannot be published.
[[nodiscard]] WindowHandle RegistryPublish(const char* title, WindowMessageHandler handler);
// Takes the window away; later posts to it fail. Safe to call twice.
void RegistryWithdraw(WindowHandle window);

}  // namespace platform
