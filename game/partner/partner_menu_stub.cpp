// Stand-in until partner play arrives: its menu cannot open.
#include "game/partner/partner_menu.h"

bool EnterPartnerMenu() { return false; }
bool PartnerMenuKey(uint32_t, int, int) { return true; }
