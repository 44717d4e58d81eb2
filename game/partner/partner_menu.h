#pragma once
// Partner play's entry from the main menu.
#include <cstdint>

// False when partner play cannot open; the main menu then stays.
[[nodiscard]] bool EnterPartnerMenu();
bool PartnerMenuKey(uint32_t key, int repeat, int leftHand);
