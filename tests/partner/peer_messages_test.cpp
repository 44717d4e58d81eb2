// What one read of a peer socket means: every message of the table on its channel and
// side, merged reads, ball ids in the receiver's numbering, and the replies of the
// matchmaking service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/partner/matchmaking.h"
#include "game/partner/peer_messages.h"

namespace {

using C = PartnerChannel;

// What the tests compare of one parsed message. Number and flag default to 0 and false, so an
// expected {PeerOp::Goal} also demands that the parser left both of them at zero.
struct Expect {
  PeerOp op;
  int32_t number = 0;
  bool flag = false;
};

// Parses one read as if nothing more were to come, and keeps the messages in the order the parser
// gave them, since the vectors are compared element by element.
std::vector<Expect> Ops(C channel, bool host, bool chat, std::string_view read) {
  std::vector<Expect> out;
  for (const PeerMessage& m : ParsePeerRead(channel, host, chat, read)) out.push_back({m.op, m.number, m.flag});
  return out;
}

// Must stand in the same namespace as Expect: the comparison of two vectors inside EXPECT_EQ finds
// it by argument-dependent lookup.
bool operator==(const Expect& a, const Expect& b) { return a.op == b.op && a.number == b.number && a.flag == b.flag; }

// GoogleTest finds this by the same lookup; without it a failed comparison would show the raw
// bytes of the struct.
void PrintTo(const Expect& e, std::ostream* os) {
  *os << "op " << static_cast<int>(e.op) << " " << e.number << " " << e.flag;
}

// The same text means different things by channel and side: "#" opens the chat on Event but is a
// won tackle on Announce, and "1" on Control is an acceptance for the guest and nothing for the
// host.
TEST(PeerMessages, EveryMessageOfTheTableOnItsChannelAndSide) {
  const bool H = true, G = false;
  const struct {
    C channel;
    // Both describe the receiver: whether it is the host, and whether its chat screen is open.
    bool host, chat;
    // A std::string and not a char pointer, because the last row has a NUL inside its four bytes
    // and a pointer would lose the length.
    std::string read;
    // An empty list means the read is dropped without any message.
    std::vector<Expect> ops;
  } cases[] = {
      {C::Main, H, false, "!bert|pair", {{PeerOp::Handshake}}},
      {C::Main, G, false, "!bert|pair", {}},  // only the host takes a handshake
      {C::Main, G, false, "@17", {{PeerOp::Clock, 17}}},
      {C::Main, H, false, "&", {{PeerOp::PartnerQuit}}},
      {C::Event, G, false, "^", {{PeerOp::Goal}}},
      {C::Event, H, false, "*10042", {{PeerOp::OutOfPlay, 10042}}},
      {C::Event, H, false, "&3", {{PeerOp::Referee, 3}}},
      {C::Event, G, false, "#", {{PeerOp::OpenChat}}},
      {C::Event, G, false, "~", {{PeerOp::LeaveChat}}},
      {C::Event, G, true, "$1", {{PeerOp::TypingFocus, 1}}},
      {C::Event, G, true, "$2", {{PeerOp::TypingFocus, 2}}},
      {C::Event, G, false, "$1", {}},  // typing focus only on the chat screen
      {C::Event, G, true, "hello", {{PeerOp::ChatLine}}},
      {C::Event, G, false, "hello", {}},
      {C::Event, G, true, "*star", {{PeerOp::OutOfPlay, 0}}},  // a chat line starting with * is not shown
      {C::Announce, H, false, "@1", {{PeerOp::Restart, 1}}},
      {C::Announce, G, false, "#", {{PeerOp::TackleWon}}},
      {C::Ball, G, false, "!5,1", {{PeerOp::Ball, 105, true}}},
      {C::Ball, G, false, "!105,0", {{PeerOp::Ball, 5, false}}},
      {C::Ball, G, false, "!,1", {}},   // empty id
      {C::Ball, G, false, "!0,1", {}},  // zero id
      {C::Ball, G, false, "!11,1", {{PeerOp::Ball, 111, true}}},
      {C::Ball, G, false, "!111,1", {{PeerOp::Ball, 11, true}}},
      {C::Ball, G, false, "!100,1", {}},  // no player: it would become 0
      {C::Ball, G, false, "!99,1", {}},   // it would become -1
      {C::Ball, G, false, "!12,1", {}},
      {C::Ball, G, false, "!112,1", {}},
      {C::Ball, G, false, "!2147483647,1", {}},
      {C::Ball, H, false, "*1", {{PeerOp::Pause}}},
      {C::Ball, H, false, "*2", {{PeerOp::Resume}}},
      {C::Control, H, false, "!bert|Ann|One", {{PeerOp::Invitation}}},
      {C::Control, H, false, "#1", {{PeerOp::SavingStarts}}},
      {C::Control, H, false, "#2|5|", {{PeerOp::Transfer}}},
      {C::Control, H, false, "&", {{PeerOp::FullTime}}},
      {C::Control, H, false, "@", {{PeerOp::HalfOver}}},
      {C::Control, H, false, "2", {{PeerOp::Withdrawn}}},  // the guest takes his invitation back
      {C::Control, H, false, "1", {}},                     // the host's own answer, never the guest's
      {C::Control, G, false, "1", {{PeerOp::Accepted}}},
      {C::Control, G, false, "2", {{PeerOp::Declined}}},
      {C::Control, G, false, "#1", {{PeerOp::SavingStarts}}},
      {C::Control, G, false, "#3", {{PeerOp::TransferApplied}}},
      {C::Control, G, false, "#4", {{PeerOp::TransferFailed}}},
      {C::Control, G, false, "!bert|Ann|One", {}},  // the guest takes no invitation
      {C::Control, H, false, "1", {}},
      {C::Main, H, false, "", {}},
      {C::Main, H, false, std::string("@5\0&", 4), {{PeerOp::Clock, 5}}},  // cut at the NUL
  };
  // In the Ball rows the id moves by 100 into the receiver's numbering: 5 becomes 105 and 105
  // becomes 5, and the digit after the comma becomes the flag. Ids outside 1 to 11 and 101 to 111
  // yield nothing; for 2147483647, adding 100 would not even fit in 32 bits.
  for (const auto& c : cases)
    EXPECT_EQ(Ops(c.channel, c.host, c.chat, c.read), c.ops)
        << PartnerChannelName(c.channel) << (c.host ? " host " : " guest ") << "'" << c.read << "'";
}

// A stream socket keeps no message boundaries, so one read may hold several messages sent apart.
TEST(PeerMessages, MergedReadsActOnEveryMessageWhereTheyCanBeToldApart) {
  // The flag is one digit, so the next message can start right behind it: 5 becomes 105 with flag
  // 1, 7 becomes 107 with flag 0, and "*1" is the pause.
  EXPECT_EQ(Ops(C::Ball, false, false, "!5,1!7,0*1"),
            (std::vector<Expect>{{PeerOp::Ball, 105, true}, {PeerOp::Ball, 107, false}, {PeerOp::Pause}}));
  EXPECT_EQ(Ops(C::Announce, true, false, "@2#"), (std::vector<Expect>{{PeerOp::Restart, 2}, {PeerOp::TackleWon}}));
  // A number runs up to the first character that is no digit, so the second "@" ends 12 and the
  // "&" ends 11.
  EXPECT_EQ(Ops(C::Main, false, false, "@12@11&"),
            (std::vector<Expect>{{PeerOp::Clock, 12}, {PeerOp::Clock, 11}, {PeerOp::PartnerQuit}}));
  EXPECT_EQ(Ops(C::Control, false, false, "1#1"), (std::vector<Expect>{{PeerOp::Accepted}, {PeerOp::SavingStarts}}));
  EXPECT_EQ(Ops(C::Control, true, false, "@&"), (std::vector<Expect>{{PeerOp::HalfOver}, {PeerOp::FullTime}}));
  EXPECT_EQ(Ops(C::Control, true, false, "#1@"), (std::vector<Expect>{{PeerOp::SavingStarts}, {PeerOp::HalfOver}}));
  // The transfer is recognised here with a single field; the parser does not check that the record
  // is complete, which is left to whoever applies it.
  EXPECT_EQ(Ops(C::Control, true, false, "#1#2|5|"), (std::vector<Expect>{{PeerOp::SavingStarts}, {PeerOp::Transfer}}));
  // Where the rest cannot be told apart, the first message takes the whole read.
  EXPECT_EQ(Ops(C::Event, false, false, "^^"), (std::vector<Expect>{{PeerOp::Goal}}));
  // The handshake text has no end mark, so the "&" counts as part of it and no PartnerQuit comes
  // out.
  EXPECT_EQ(Ops(C::Main, true, false, "!bert|1&"), (std::vector<Expect>{{PeerOp::Handshake}}));
  EXPECT_EQ(Ops(C::Ball, false, false, "!5,1junk"), (std::vector<Expect>{{PeerOp::Ball, 105, true}}));
}

// A stream fed in pieces, then a tick with nothing more: the messages taken.
std::vector<Expect> Streamed(C channel, bool host, const std::vector<std::string>& pieces) {
  std::vector<Expect> out;
  // Carries the unfinished tail from one piece to the next; TakePeerMessages removes from it what
  // it has taken.
  std::string pending;
  const auto take = [&](PeerFlush flush) {
    for (const PeerMessage& m : TakePeerMessages(channel, host, false, pending, flush))
      out.push_back({m.op, m.number, m.flag});
  };
  for (const std::string& piece : pieces) {
    pending += piece;
    // Without a flush a number at the end stays pending, as its next digits may be in the
    // following piece. With "@12@9&" cut after "@1", taking the clock at once would give 1 instead
    // of 12.
    take(PeerFlush::None);
  }
  // The tick releases a number that ends the stream, as no later character will come to close it.
  take(PeerFlush::Numbers);
  return out;
}

TEST(PeerMessages, AMessageSplitAcrossReadsIsJoinedOnTheChannelsThatCanTellItsEnd) {
  // Fourteen fields, each closed by a bar. The fixed count is what lets the parser see the end of
  // a transfer with other messages right behind it.
  const std::string transfer = "#2|1|2|3|4|5|6|7|8|9|10|11|12|13|14|";
  const struct {
    C channel;
    bool host;
    std::string stream;
  } cases[] = {
      {C::Ball, false, "!105,1!7,0*1*2"},
      {C::Main, true, "@12@9&"},
      {C::Main, true, "!bert|pair"},
      {C::Announce, true, "@1#@2"},
      {C::Control, true, "#1" + transfer + "@&"},
      {C::Control, false, "1#1#3#4"},
  };
  for (const auto& c : cases) {
    // The same stream in a single read is the reference: cutting it must change neither the
    // messages nor their order.
    const std::vector<Expect> whole = Ops(c.channel, c.host, false, c.stream);
    // Without this a stream that parses to nothing would pass every cut, since two empty lists are
    // equal.
    ASSERT_FALSE(whole.empty()) << c.stream;
    // Both pieces are non-empty at every cut: the ten characters of "!bert|pair" give nine cuts, 1
    // to 9.
    for (std::size_t cut = 1; cut < c.stream.size(); ++cut)
      EXPECT_EQ(Streamed(c.channel, c.host, {c.stream.substr(0, cut), c.stream.substr(cut)}), whole)
          << c.stream << " cut at " << cut;
    std::vector<std::string> bytes;
    for (char ch : c.stream) bytes.emplace_back(1, ch);
    EXPECT_EQ(Streamed(c.channel, c.host, bytes), whole) << c.stream << " byte by byte";
  }
  // A number at the end waits for the tick; a message cut short waits for the rest.
  std::string pending = "@1";
  EXPECT_TRUE(TakePeerMessages(C::Main, true, false, pending, PeerFlush::None).empty());
  pending += "9";
  // The pending text is now "@19". If nothing were taken, at(0) would throw and fail the test
  // instead of reading beyond the vector.
  EXPECT_EQ(TakePeerMessages(C::Main, true, false, pending, PeerFlush::Numbers).at(0).number, 19);
  pending = "!10";
  // Even the tick does not release this one: the comma and the flag are still to come, and the id
  // itself may go on, as in "!105,1".
  EXPECT_TRUE(TakePeerMessages(C::Ball, false, false, pending, PeerFlush::Numbers).empty());
  EXPECT_EQ(pending, "!10");
  // The transfer ends at its last field: full time in the same read is not lost in it.
  EXPECT_EQ(Ops(C::Control, true, false, transfer + "&"),
            (std::vector<Expect>{{PeerOp::Transfer}, {PeerOp::FullTime}}));
}

// PeerNumber reads the leading number and stops at the first other character. No digits give 0,
// and a value too large is held at the 32-bit maximum.
TEST(PeerMessages, NumbersAndLogins) {
  EXPECT_EQ(PeerNumber("-3x"), -3);
  EXPECT_EQ(PeerNumber("x"), 0);
  EXPECT_EQ(PeerNumber("99999999999999"), 2147483647);
  for (const char* ok : {"a", "bert", "abc123"}) EXPECT_TRUE(ValidPartnerLogin(ok)) << ok;
  // The login becomes a file name under "from", so dots and slashes must fail; "abcdefg" fails at
  // seven characters, while the six of "abc123" pass.
  for (const char* bad : {"", "abcdefg", "Bert", "../x", "a b", "a.dat"}) EXPECT_FALSE(ValidPartnerLogin(bad)) << bad;
}

// Bars separate the entries and carets the login, first name and last name within one; the part
// before the first bar is no entry.
TEST(ServiceReplies, ShowReplyBecomesTheWaitingList) {
  auto list = std::make_unique<std::array<PartnerEntry, kPartnerListRoom>>();
  EXPECT_EQ(ParseShowReply("0|anna^Ann^One|bert^Bert^Two Three|", *list), 2);
  EXPECT_EQ((*list)[1].login, "bert");
  EXPECT_EQ((*list)[1].lastName, "Two Three");
  EXPECT_EQ(ParseShowReply("0|", *list), 1) << "nobody waiting: the placeholder";
  EXPECT_EQ((*list)[0].login, "0");
  // The same array is used again, so this shows that "bert" from the longer reply before was
  // cleared.
  EXPECT_EQ((*list)[1].login, "");
  EXPECT_EQ(ParseShowReply("0|plain|", *list), 1);
  // An entry without carets goes to the last name as a whole and leaves the login empty.
  EXPECT_EQ((*list)[0].login, "");
  EXPECT_EQ((*list)[0].lastName, "plain");
  std::string many = "0|";
  for (int i = 0; i < kPartnerListRoom + 50; ++i) many += "p" + std::to_string(i) + "^F^L|";
  EXPECT_EQ(ParseShowReply(many, *list), kPartnerListRoom) << "a longer list keeps its first entries";
  // The room is 1100 entries, so p0 to p1099 are kept and the other 50 are dropped.
  EXPECT_EQ((*list)[kPartnerListRoom - 1].login, "p1099");
}

TEST(ServiceReplies, ChooseReplyAndRequestUrls) {
  // The first part is skipped, the next four are kept and anything after them is ignored; parts
  // that are absent come back empty.
  EXPECT_EQ(ParseChooseReply("0|bert|7|anna|127.0.0.1|extra"),
            (std::array<std::string, 4>{"bert", "7", "anna", "127.0.0.1"}));
  EXPECT_EQ(ParseChooseReply("0|bert"), (std::array<std::string, 4>{"bert", "", "", ""}));
  // The blanks around the separators belong to the expected address and are escaped like those
  // inside the values.
  EXPECT_EQ(ServiceWaitUrl("http://h:1", "anna", "id 1", "Ann Marie", "O'Neil"),
            "http://h:1/kickvox/wait2.php?login=anna%20&%20user_id=id%201%20&f_name=Ann%20Marie%20&l_name=O%27Neil");
  EXPECT_EQ(ServiceChooseUrl("http://h:1", "anna", "  bert "), "http://h:1/kickvox/choose2.php?login=anna&login2=bert");
  // An unescaped "&" would end the login and start another parameter.
  EXPECT_EQ(ServiceShowUrl("http://h:1", "a&b"), "http://h:1/kickvox/show2.php?login=a%26b");
  EXPECT_EQ(ServiceRemoveUrl("http://h:1", "anna"), "http://h:1/kickvox/rem2.php?login=anna");
}

}  // namespace
