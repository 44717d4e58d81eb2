// The chat's own limits, in-process on the driver's chat boxes: what a send carries at
// most, and what a full list of received lines does with one more.
#include <gtest/gtest.h>

#include <string>

#include "game/partner/chat.h"
#include "game/shell/game_state.h"
#include "platform/chat_controls.h"
#include "platform/virtual/virtual_time.h"

namespace {

TEST(ChatLines, ASendCarriesAtMost999BytesAndNeverHalfACharacter) {
  const std::string e = "\xC3\xA9";  // é, two bytes in UTF-8
  const struct {
    std::string line;
    std::size_t sent;
  } cases[] = {
      {std::string(999, 'a'), 999},           {std::string(1200, 'a'), 999},
      {std::string(998, 'a') + e, 998},  // é would end at byte 1000
      {std::string(997, 'a') + e + "b", 999}, {"", 0},
  };
  for (const auto& c : cases) {
    const std::string_view sent = ChatLineToSend(c.line);
    EXPECT_EQ(sent.size(), c.sent) << c.line.size();
    EXPECT_EQ(sent, std::string_view(c.line).substr(0, c.sent));
  }
}

TEST(ChatLines, AfterTheFullListLinesAreStillShownButNotStored) {
  ResetGameState();
  platform::VirtualReset("/nonexistent/", 1);
  platform::ChatControlsShow(true);
  game.chatMode = 1;  // the chat is active (its sounds are not needed: null plays nothing)
  for (int i = 0; i < kChatLineRoom + 2; ++i) ChatLineArrived("line " + std::to_string(i));
  EXPECT_EQ(game.chatLineCount, kChatLineRoom);
  EXPECT_EQ(game.chatLines[kChatLineRoom - 1], "line 1099");
  const std::string history = platform::ChatBoxText(platform::ChatBox::History);
  EXPECT_NE(history.find("\nfrom partner: line 1100\nfrom partner: line 1101"), std::string::npos)
      << history.substr(history.size() - 80);
  game.chatMode = 0;
  ChatLineArrived("after the chat");
  EXPECT_EQ(platform::ChatBoxText(platform::ChatBox::History), history) << "only an active chat shows lines";
  ResetGameState();
}

}  // namespace
