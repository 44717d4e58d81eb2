// The high-score page in headless Chromium: a real table with caption and headers,
// the players in rank order, names escaped, no script. Leaves a screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/service/service_process.h"

namespace {

// Tries two fixed paths in order without searching PATH. An empty result means neither exists, and
// the test then skips itself instead of failing.
std::string FindChromium() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (std::filesystem::exists(p)) return p;
  }
  return {};
}

// Collects what the command writes to standard output until end of file. The exit status is
// dropped and a failed popen also gives an empty string, so callers have to judge by the output or
// by the files left behind.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  return out;
}

// The url is quoted for the shell, but bin, profile and what go in as they are: what may therefore
// hold several switches, and bin and profile must have no spaces. Error output is discarded to
// keep Chromium's messages out of the dumped DOM.
std::string Chromium(const std::string& bin, const std::string& profile, const std::string& what,
                     const std::string& url) {
  return Run(bin +
             " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
             " --disable-background-networking --disable-component-update --disable-sync"
             " --user-data-dir=" +
             profile + " " + what + " '" + url + "' 2>/dev/null");
}

// The text between open (up to its '>') and close, for each occurrence in text.
std::vector<std::string> Between(const std::string& text, const std::string& open, const std::string& close) {
  std::vector<std::string> out;
  for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    // When no '>' follows, find gives npos and the + 1 wraps it to 0, which is what the start == 0
    // test below catches.
    const auto start = text.find('>', at) + 1;
    const auto end = text.find(close, start);
    if (start == 0 || end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
    at = end;
  }
  return out;
}

// Text of every cell of each body row.
std::vector<std::vector<std::string>> BodyRows(const std::string& dom) {
  std::vector<std::vector<std::string>> rows;
  // Searching from the body on keeps the row of column headings out of the result. A page without
  // a body gives no rows.
  const auto body = dom.find("<tbody>");
  if (body == std::string::npos) return rows;
  for (const std::string& row : Between(dom.substr(body), "<tr", "</tr>")) {
    std::vector<std::string> cells;
    // "<t" finds th and td alike, so the rank or name cell is read whichever of the two it uses.
    // The closing tag is built from the one found: "<td" gives "</td". Entities in the text are
    // not decoded.
    for (std::size_t at = 0; (at = row.find("<t", at)) != std::string::npos;) {
      const std::string tag = row.substr(at, 3);
      const auto start = row.find('>', at) + 1;
      const auto end = row.find("</" + tag.substr(1), start);
      if (end == std::string::npos) break;
      cells.push_back(row.substr(start, end - start));
      at = end + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(ScoresPage, ChromiumReadsTheTable) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
  kvtest::TempDir dir;
  kvtest::ServiceProcess service;
  ASSERT_TRUE(service.Start(dir.path() + "/kickvox.db"));
  const int port = service.port();
  const struct {
    const char* login;
    const char* first;
    const char* last;
    const char* score;
  } sent[] = {
      {"ann", "Ann", "Lee", "1"},
      {"bob", "Bob", "<script>alert(1)</script>", "2"},
      {"zoe", "Zo\xeb", "M\xfcller & Co", "2"},
      {"ann", "Ann", "Lee", "2"},
      {"dan", "Dan", "Nil", "0"},
  };
  // A score counts for a login that has waited from the same address.
  for (const char* login : {"ann", "bob", "zoe", "dan"})
    ASSERT_EQ(kvtest::RawGet(port, kvtest::WaitTarget(login, std::string("inst-") + login, "W", "W")).body, "0");
  // Ann posts twice, 1 and then 2, which has to come out as one row of 3 points and 2 matches.
  // Dan's 0 is also acknowledged with "0", although the page leaves him out.
  for (const auto& s : sent) {
    ASSERT_EQ(kvtest::RawGet(port, kvtest::ScoreTarget("top1.php", s.login, s.score, s.first, s.last)).body, "0");
  }
  const std::string url = service.BaseUrl() + "/kickvox/scores";
  const std::string dom = Chromium(chromium, dir.path() + "/profile-dom", "--dump-dom", url);
  ASSERT_NE(dom.find("<table>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<title>Kickvox high scores</title>"), std::string::npos);
  EXPECT_NE(dom.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(dom.find("<caption>The best 100 players</caption>"), std::string::npos);
  // Matching the whole row as one string also fixes the order of the columns.
  EXPECT_NE(dom.find("<tr><th scope=\"col\">Rank</th><th scope=\"col\">Player</th><th scope=\"col\">Login</th>"
                     "<th scope=\"col\">Points</th><th scope=\"col\">Matches</th></tr>"),
            std::string::npos);
  // Bob's last name reaches the DOM as &lt;script&gt;, which this search does not match, so a hit
  // would be a real element.
  EXPECT_EQ(dom.find("<script"), std::string::npos) << "a name became markup";

  // Ann has 3 points; Bob and Zoë 2 each, Bob first; Dan has none and is not listed.
  const std::vector<std::vector<std::string>> expected = {
      {"1", "Ann Lee", "ann", "3", "2"},
      {"2", "Bob &lt;script&gt;alert(1)&lt;/script&gt;", "bob", "2", "1"},
      {"3", "Zo\xc3\xab M\xc3\xbcller &amp; Co", "zoe", "2", "1"},
  };
  // The names were sent with one byte for each accented letter (\xeb, \xfc) and are expected back
  // as UTF-8 (\xc3\xab, \xc3\xbc).
  EXPECT_EQ(BodyRows(dom), expected);

  const std::string png = std::string(KV_BINARY_DIR) + "/tests/service/scores.png";
  // A picture left by an earlier run would otherwise satisfy the check below even if Chromium
  // wrote nothing.
  std::filesystem::remove(png);
  (void)Chromium(chromium, dir.path() + "/profile-shot", "--screenshot=" + png + " --window-size=1000,700", url);
  // The existence test comes first because file_size throws for a missing file.
  EXPECT_TRUE(std::filesystem::exists(png) && std::filesystem::file_size(png) > 1000) << png;
  EXPECT_EQ(service.Stop(), 0);
}

}  // namespace
