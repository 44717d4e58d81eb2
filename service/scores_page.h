#pragma once
// The public high-score page: plain HTML, one table, no script.
#include <string>
#include <string_view>
#include <vector>

#include "service/store.h"

namespace service {

[[nodiscard]] std::string ScoresPage(const std::vector<TableRow>& rows);
// Names arrive as the game's 8-bit text: valid UTF-8 is kept, anything else is
// read as Windows-1252. Then escaped for HTML.
[[nodiscard]] std::string HtmlText(std::string_view bytes);

}  // namespace service
