/*
 * Builds the high-score page as one string from rows that are already ranked. Names and logins
 * pass through HtmlText, which first brings the bytes to UTF-8 and then escapes the characters
 * that mean something in HTML. That order matters, since the page declares UTF-8 and the escaping
 * works on the converted bytes.
 */
#include "service/scores_page.h"

#include <array>
#include <cstdint>

namespace service {

namespace {

// Windows-1252 0x80..0x9f; 0 where the code page has no character.
constexpr std::array<uint16_t, 32> kCp1252High = {0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                                  0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
                                                  0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                                  0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The lead byte tells how many continuation bytes must follow, each of the form 10xxxxxx. Bytes
// 0x80 to 0xc1 and from 0xf5 up cannot lead, so they end the test. Empty text passes.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    if (c >= 0xc2 && c < 0xe0) n = 1;
    else if (c >= 0xe0 && c < 0xf0) n = 2;
    else if (c >= 0xf0 && c < 0xf5) n = 3;
    else if (c >= 0x80) return false;
    // The last byte of the sequence has to lie inside the text. In a four-byte text ending in
    // 0xe9, i is 3 and n is 2, so 5 >= 4 refuses it before anything is read past the end.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

// Writes at most three bytes, so cp must not exceed 0xffff; the table and single bytes stay below
// that. 0x20ac becomes e2 82 ac.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

std::string ToUtf8(std::string_view bytes) {
  // The text is judged as a whole: one bad sequence makes every byte be read as Windows-1252.
  if (IsUtf8(bytes)) return std::string(bytes);
  std::string out;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    uint32_t cp = c;
    // Outside 0x80 to 0x9f the byte is its own code point, so 0xe9 is written as c3 a9. A gap in
    // the table becomes U+FFFD, the replacement character.
    if (c >= 0x80 && c < 0xa0) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : 0xfffd;
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

std::string HtmlText(std::string_view bytes) {
  std::string out;
  // In UTF-8 every byte of a longer sequence is 0x80 or above, so none of them can match a case
  // below. Both quotes are escaped, so the result also fits inside a quoted attribute.
  for (char c : ToUtf8(bytes)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ScoresPage(const std::vector<TableRow>& rows) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Kickvox high scores</title>\n<style>\n"
      "body{font-family:sans-serif;font-size:1.25rem;line-height:1.5;margin:2rem;color:#111;background:#fff}\n"
      "table{border-collapse:collapse}\n"
      "caption{font-weight:bold;text-align:left;padding-bottom:.5rem}\n"
      "th,td{border:1px solid #444;padding:.3rem .8rem;text-align:left}\n"
      "thead th{background:#e8e8e8}\n"
      "td.n{text-align:right}\n"
      "</style>\n</head>\n<body>\n<main>\n<h1>Kickvox high scores</h1>\n"
      "<p>Players rank by the points of all the matches they have sent: 2 for a win, 1 for a draw. "
      "On equal points, whoever reached them first stands higher.</p>\n";
  html += "<table>\n<caption>The best " + std::to_string(kTableSize) + " players</caption>\n";
  html +=
      "<thead>\n<tr><th scope=\"col\">Rank</th><th scope=\"col\">Player</th><th scope=\"col\">Login</th>"
      "<th scope=\"col\">Points</th><th scope=\"col\">Matches</th></tr>\n</thead>\n<tbody>\n";
  // The cell spans five columns, as many as the header has; change them together.
  if (rows.empty()) html += "<tr><td colspan=\"5\">No scores yet.</td></tr>\n";
  for (const auto& r : rows) {
    // Only the text fields need escaping, the rest are numbers.
    html += "<tr><td class=\"n\">" + std::to_string(r.rank) + "</td><th scope=\"row\">" + HtmlText(r.firstName) + " " +
            HtmlText(r.lastName) + "</th><td>" + HtmlText(r.login) + "</td><td class=\"n\">" +
            std::to_string(r.points) + "</td><td class=\"n\">" + std::to_string(r.matches) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace service
