#pragma once
// Checks of every value a request carries. A value that fails is refused whole:
// nothing is trimmed or cut to make it fit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/profile/login.h"

namespace service {

inline constexpr std::size_t kMaxLoginChars = profile::kMaxLoginChars;
inline constexpr std::size_t kMaxInstallationChars = 64;
inline constexpr std::size_t kMaxTextBytes = 99;  // the game's 100-byte profile fields
inline constexpr int kMaxPoints = 2;              // a match gives 0, 1 or 2 points
inline constexpr std::size_t kScoreKeyBytes = 6;
inline constexpr std::string_view kDefaultScoreKey = "kvx917";

// 1 to 6 of a-z and 0-9.
[[nodiscard]] bool IsLogin(std::string_view s);
// 1 to 64 printable ASCII characters without space.
[[nodiscard]] bool IsInstallationId(std::string_view s);
// A name as it goes into the show list: at most 99 bytes, no control character,
// no '|' or '^' (the list's separators).
[[nodiscard]] bool IsListName(std::string_view s);
// A profile text of the score submission: at most 99 bytes, no control character.
[[nodiscard]] bool IsProfileText(std::string_view s);
// "0" to "99": level and difficulty.
[[nodiscard]] std::optional<int> SmallNumber(std::string_view s);
// Undoes the score scramble (each byte minus the key byte, modulo 256, key used in
// turn) and gives the points when the text is a plain decimal from 0 to kMaxPoints.
[[nodiscard]] std::optional<int> UnscramblePoints(std::string_view scrambled, std::string_view key);
// Drops one trailing space: the wait request's template puts one after three values.
[[nodiscard]] std::string_view DropTemplateSpace(std::string_view s);

}  // namespace service
