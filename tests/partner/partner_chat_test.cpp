// The chat between two headless drivers in a networked match with the real
// kickvox-service: Anna (host) and Bert (guest) go to the chat with F4, write to each
// other, hear what arrives read out through a stand-in relay, and go back with F3.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/partner/partner_rig.h"

namespace {

using namespace partnerrig;

std::string LastText(const Player& p, const std::string& field) {
  for (auto it = p.lines.rbegin(); it != p.lines.rend(); ++it)
    if (it->ev == "state") return it->Str(field);
  return "?";
}

// The texts of ev lines at or after from, in order, one a line.
std::string Texts(const Player& p, std::string_view ev, std::size_t from) {
  std::string all;
  for (std::size_t i = from; i < p.lines.size(); ++i)
    if (p.lines[i].ev == ev) all += p.lines[i].Str("text") + "\n";
  return all;
}

class PartnerChat : public PartnerMatchPlay {
 protected:
  // Both in the match with the chat's sounds, the kick-off phrase over on both.
  void Start() {
    chatSounds = true;
    PartnerMatchPlay::Start();
  }
  bool BothInChat() { return Last(*anna, "chatMode") == 1 && Last(*bert, "chatMode") == 1; }
};

TEST_F(PartnerChat, F4TakesBothToTheChatLinesGoBothWaysAreReadOutAndF3TakesBothBackWithTheClockStill) {
  Start();
  std::size_t a = anna->Mark(), b = bert->Mark();
  Both({}, "key F4");
  EXPECT_TRUE(bert->Has("send", "#", b));
  ASSERT_TRUE(Until([&] { return BothInChat(); })) << anna->Dump(a) << "---\n" << bert->Dump(b);
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Last(*p, "screen"), SCREEN_VOICE_CHAT);
    EXPECT_TRUE(p->Has("play", "level4\\welcome.vgz", p == anna.get() ? a : b));
  }
  EXPECT_TRUE(anna->Has("recv", "#", a));
  EXPECT_FALSE(anna->Has("send", "~", a)) << "Anna's chat opened: no refusal";
  const int64_t clock[2][3] = {{Last(*anna, "clockMinutes"), Last(*anna, "clockSeconds"), Last(*anna, "clockTicks")},
                               {Last(*bert, "clockMinutes"), Last(*bert, "clockSeconds"), Last(*bert, "clockTicks")}};
  for (int i = 0; i < 40; ++i) Both();  // two seconds in the chat: the match clocks stand
  for (int k = 0; k < 2; ++k) {
    const Player& p = k == 0 ? *anna : *bert;
    EXPECT_EQ(Last(p, "clockMinutes"), clock[k][0]);
    EXPECT_EQ(Last(p, "clockSeconds"), clock[k][1]);
    EXPECT_EQ(Last(p, "clockTicks"), clock[k][2]);
  }

  // Nothing to read yet, nothing typed; and without a relay nothing can be read out.
  struct Case {
    const char* script;
    const char* sound;
  };
  const Case empty[] = {{"relay off\nkey F9", "level4\\not_talk.vgz"},
                        {"relay off\nkey F8", "level4\\not_talk.vgz"},
                        {"relay on\nkey PageUp", "level4\\not_preview.vgz"},
                        {"key PageDown", "level4\\cant_play.vgz"},
                        {"key F9", "level4\\cant_play.vgz"},
                        {"key F8", "level4\\cant_send.vgz"},
                        {"key F5\ntype    \nkey F8", "level4\\cant_send.vgz"}};
  for (const Case& c : empty) {
    a = anna->Mark();
    anna->Run(c.script);
    EXPECT_TRUE(anna->Has("play", c.sound, a)) << c.script << "\n" << anna->Dump(a);
    EXPECT_FALSE(anna->Has("speak", {}, a)) << c.script;
  }
  a = anna->Mark();
  anna->Run("key Enter");
  EXPECT_FALSE(anna->Has("send", {}, a)) << "Enter with only blanks sends nothing";
  anna->Run("key F6");  // the blanks stay in Anna's box; she is back in the history

  // Bert moves to his input box: Anna hears him writing until he is back in the history.
  a = anna->Mark();
  Both({}, "key F5");
  EXPECT_TRUE(bert->Has("send", "$1"));
  ASSERT_TRUE(Until([&] { return anna->Has("loop", "level4\\record.vgz", a); })) << anna->Dump(a);
  a = anna->Mark();
  Both({}, "key F6");
  ASSERT_TRUE(Until([&] { return anna->Has("stop", "level4\\record.vgz", a); })) << anna->Dump(a);

  // Bert writes three lines: markup stays text, a line that looks like a match message
  // stays a chat line, a long one is cut to 999 bytes. Enter adds no line break.
  const std::string longLine(1200, 'x');
  const struct {
    std::string typed;
    std::string arrives;
  } lines[] = {
      {"  Hello <b>Anna</b>  ", "Hello <b>Anna</b>"}, {"^ goal? ~", "^ goal? ~"}, {longLine, longLine.substr(0, 999)}};
  b = bert->Mark();
  a = anna->Mark();
  Both({}, "key F5");
  ASSERT_TRUE(Until([&] { return anna->Has("loop", "level4\\record.vgz", a); })) << anna->Dump(a);
  int count = 0;
  for (const auto& l : lines) {
    // Each line on its way before the next: a read holding two messages acts on the first.
    bert->Run("type " + l.typed + "\nkey Enter");
    EXPECT_EQ(LastText(*bert, "chatInput"), "") << "sent: the box is empty";
    ++count;
    ASSERT_TRUE(Until([&] { return Last(*anna, "chatLineCount") == count; })) << anna->Dump(a);
  }
  EXPECT_EQ(Texts(*bert, "typed", b), lines[0].typed + "\n" + lines[1].typed + "\n" + longLine + "\n");
  EXPECT_EQ(LastText(*bert, "chatHistory"),
            "to partner: Hello <b>Anna</b>\nto partner: ^ goal? ~\nto partner: " + longLine.substr(0, 999));
  EXPECT_EQ(Texts(*anna, "chat_line", a), lines[0].arrives + "\n" + lines[1].arrives + "\n" + lines[2].arrives + "\n");
  EXPECT_EQ(LastText(*anna, "chatHistory"), "from partner: " + lines[0].arrives + "\nfrom partner: " +
                                                lines[1].arrives + "\nfrom partner: " + lines[2].arrives);
  EXPECT_EQ(Last(*anna, "goalsPlayer"), 0) << "a chat line is no goal";
  EXPECT_EQ(Last(*anna, "chatMode"), 1) << "a chat line does not close the chat";
  int signals = 0;
  for (std::size_t i = a; i < anna->lines.size(); ++i)
    signals += anna->lines[i].ev == "play" && anna->lines[i].Str("name") == "level4\\signal1.vgz";
  EXPECT_EQ(signals, 3);
  EXPECT_EQ(Last(*anna, "chatLineIndex"), 0) << "the read position stays on the first line";

  // F9 reads the first line, Page Down the next ones; the read line replaces the history.
  const struct {
    const char* key;
    const char* sound;  // or null: the line at index is spoken
    int64_t index;
  } reads[] = {{"F9", nullptr, 0},       {"PageDown", nullptr, 1},
               {"PageDown", nullptr, 2}, {"PageDown", "level4\\cant_play.vgz", 2},
               {"PageUp", nullptr, 1},   {"F7", nullptr, -1},
               {"F9", nullptr, 1}};
  for (const auto& r : reads) {
    a = anna->Mark();
    anna->Run(std::string("key ") + r.key);
    if (r.index < 0) {  // F7 empties the history; the stored lines stay
      EXPECT_EQ(LastText(*anna, "chatHistory"), "");
      EXPECT_EQ(Last(*anna, "chatLineCount"), 3);
      continue;
    }
    EXPECT_EQ(Last(*anna, "chatLineIndex"), r.index) << r.key;
    if (r.sound) {
      EXPECT_TRUE(anna->Has("play", r.sound, a)) << r.key;
      EXPECT_FALSE(anna->Has("speak", {}, a)) << r.key;
    } else {
      EXPECT_EQ(Texts(*anna, "speak", a), lines[r.index].arrives + "\n") << r.key;
      EXPECT_EQ(LastText(*anna, "chatHistory"), lines[r.index].arrives) << r.key;
    }
  }
  // F8 speaks Anna's own line as typed; Anna's answer arrives on Bert's side after the
  // line he is shown, and his history goes on below it.
  a = anna->Mark();
  b = bert->Mark();
  Both("key F5");
  ASSERT_TRUE(Until([&] { return bert->Has("loop", "level4\\record.vgz", b); })) << bert->Dump(b);
  anna->Run("type  fine, thanks\nkey F8");
  EXPECT_EQ(Texts(*anna, "speak", a), "    fine, thanks\n") << "the blanks from before stayed in her box";
  Both("key Enter");
  ASSERT_TRUE(Until([&] { return Last(*bert, "chatLineCount") == 1; })) << bert->Dump(b);
  EXPECT_TRUE(anna->Has("send", "fine, thanks", a));
  EXPECT_TRUE(bert->Has("play", "level4\\signal1.vgz", b));
  bert->Run("relay on\nkey F9\nkey Esc");
  EXPECT_EQ(Texts(*bert, "speak", b), "fine, thanks\n");
  EXPECT_EQ(Last(*bert, "chatMode"), 1) << "Esc is swallowed";

  // F3 on Anna's side takes both back into the match where it stood.
  a = anna->Mark();
  b = bert->Mark();
  Both("key F3");
  EXPECT_TRUE(anna->Has("send", "~", a));
  EXPECT_TRUE(anna->Has("playwait", "level4\\close.vgz", a));
  ASSERT_TRUE(Until([&] {
    return Last(*anna, "screen") == SCREEN_PARTNER_MATCH && Last(*bert, "screen") == SCREEN_PARTNER_MATCH;
  })) << anna->Dump(a)
      << "---\n"
      << bert->Dump(b);
  EXPECT_TRUE(bert->Has("playwait", "level4\\close.vgz", b));
  for (Player* p : {anna.get(), bert.get()}) {
    EXPECT_EQ(Last(*p, "chatMode"), 0);
    EXPECT_EQ(LastText(*p, "chatHistory"), "") << "the history is emptied on the way out";
    EXPECT_EQ(Last(*p, "tickEnabled"), 1);
    EXPECT_EQ(Last(*p, "matchLeft"), 0);
  }
  // Bert's own "~" finds Anna out of the chat already: she stays in the match.
  ASSERT_TRUE(Until([&] { return anna->Has("recv", "~", a); })) << anna->Dump(a);
  EXPECT_EQ(Last(*anna, "screen"), SCREEN_PARTNER_MATCH);
  EXPECT_EQ(Last(*anna, "tickEnabled"), 1);
  // The clocks go on from where they stood: the ticks left in the half have fallen only by
  // the few ticks since the return, not by the many spent in the chat. (The host's own
  // clock may be set by the guest's minute message meanwhile: a second either way.)
  const auto left = [](int64_t minutes, int64_t seconds, int64_t ticks) {
    return (minutes * 60 + seconds) * 13 - ticks;
  };
  for (int k = 0; k < 2; ++k) {
    const Player& p = k == 0 ? *anna : *bert;
    const int64_t ran = left(clock[k][0], clock[k][1], clock[k][2]) -
                        left(Last(p, "clockMinutes"), Last(p, "clockSeconds"), Last(p, "clockTicks"));
    EXPECT_LT(ran, 40) << k;
    EXPECT_GT(ran, k == 0 ? -26 : 0) << k;
  }
}

TEST_F(PartnerChat, APartnerWhoseChatCannotOpenAnswersSoTheOtherSideComesBack) {
  matchSounds = true;
  chatSounds = true;
  Invite();
  // One of Anna's chat sounds is gone: her chat cannot open.
  anna->dir.Remove("level4\\welcome.vgz");
  anna->Run("key Y");
  ASSERT_TRUE(Until([&] {
    return Last(*anna, "screen") == SCREEN_PARTNER_MATCH && Last(*bert, "screen") == SCREEN_PARTNER_MATCH &&
           Last(*anna, "kickoffPending") == 0 && Last(*bert, "kickoffPending") == 0;
  }));
  const std::size_t a = anna->Mark(), b = bert->Mark();
  Both({}, "key F4");
  ASSERT_TRUE(Until([&] { return bert->Has("recv", "~", b) && Last(*bert, "screen") == SCREEN_PARTNER_MATCH; }))
      << anna->Dump(a) << "---\n"
      << bert->Dump(b);
  EXPECT_TRUE(anna->Has("send", "~", a));
  EXPECT_EQ(Last(*anna, "screen"), SCREEN_PARTNER_MATCH);
  EXPECT_EQ(Last(*bert, "chatMode"), 0);
  EXPECT_EQ(Last(*bert, "tickEnabled"), 1);
}

}  // namespace
