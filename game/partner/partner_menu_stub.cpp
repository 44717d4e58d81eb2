// Stand-in until partner play arrives: its menu cannot open.
#include "game/partner/partner_menu.h"

bool EnterPartnerMenu() { return false; }
void PartnerMenuKey(uint32_t, int) {}
