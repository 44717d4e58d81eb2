#pragma once
// The matchmaking service's four requests (their replies: service_replies.h).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/partner/partner.h"
#include "game/partner/partner_fields.h"
#include "game/partner/service_replies.h"

inline constexpr std::size_t kServiceReplyMax = 10000;

// The requests as sent below the base URL, every value percent-encoded. The wait
// request keeps the four spaces of its template, sent as %20.
[[nodiscard]] std::string ServiceShowUrl(std::string_view base, std::string_view login);
[[nodiscard]] std::string ServiceChooseUrl(std::string_view base, std::string_view login, std::string_view chosen);

// The requests from the game: each failure plays its sound to the end and leaves
// partner play (false); ServiceRemove ignores the reply and every failure.
[[nodiscard]] bool ServiceWait();
[[nodiscard]] bool ServiceShow();
[[nodiscard]] bool ServiceChoose();
void ServiceRemove();
