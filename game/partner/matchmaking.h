#pragma once
// The matchmaking service's four requests and the parsers of their replies.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/partner/partner_fields.h"

inline constexpr std::size_t kServiceReplyMax = 10000;

// The requests as sent below the base URL, every value percent-encoded. The wait
// request keeps the four spaces of its template, sent as %20.
[[nodiscard]] std::string ServiceWaitUrl(std::string_view base, std::string_view login, std::string_view installationId,
                                         std::string_view firstName, std::string_view lastName);
[[nodiscard]] std::string ServiceShowUrl(std::string_view base, std::string_view login);
[[nodiscard]] std::string ServiceChooseUrl(std::string_view base, std::string_view login, std::string_view chosen);
[[nodiscard]] std::string ServiceRemoveUrl(std::string_view base, std::string_view login);

// A show reply ("0|" then records login^first^last separated by "|") into the list;
// gives the count. Only the first kPartnerListRoom records are kept. No record: entry
// 0 is the placeholder "0", entry 1 the return position, and the count is 1.
[[nodiscard]] int32_t ParseShowReply(std::string_view reply, std::array<PartnerEntry, kPartnerListRoom>& list);
// A choose reply ("0|" then f0|f1|f2|f3): missing fields are empty, more is ignored.
[[nodiscard]] std::array<std::string, 4> ParseChooseReply(std::string_view reply);

// The requests from the game: each failure plays its sound to the end and leaves
// partner play (false); ServiceRemove ignores the reply and every failure.
[[nodiscard]] bool ServiceWait();
[[nodiscard]] bool ServiceShow();
[[nodiscard]] bool ServiceChoose();
void ServiceRemove();
