#pragma once
// The replies of the matchmaking service as the game reads them. Pure: no game state.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/partner/partner_fields.h"

// A show reply ("0|" then records login^first^last separated by "|") into the list;
// gives the count. Only the first kPartnerListRoom records are kept. No record: entry
// 0 is the placeholder "0", entry 1 the return position, and the count is 1.
[[nodiscard]] int32_t ParseShowReply(std::string_view reply, std::array<PartnerEntry, kPartnerListRoom>& list);
// A choose reply ("0|" then f0|f1|f2|f3): missing fields are empty, more is ignored.
[[nodiscard]] std::array<std::string, 4> ParseChooseReply(std::string_view reply);
