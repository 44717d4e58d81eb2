// The screen table. It is data only, so that a routine that changes the screen does not
// reach every screen's code through it.
#include <array>

#include "game/match/match.h"
#include "game/partner/partner.h"
#include "game/profile/send_score.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/screen_table.h"

namespace {

// The networked match is entered by its handshake, the chat from the match; the chat's
// keys come through chat mode below, and none before its first tick.
const std::array<ScreenHandlers, 14> kScreens = {{
    {SCREEN_INTRO, nullptr, IntroTick, IntroKey, nullptr},
    {SCREEN_MAIN_MENU, EnterMainMenu, MainMenuTick, MainMenuKey, nullptr},
    {SCREEN_DIFFICULTY, EnterDifficultyMenu, DifficultyTick, DifficultyKey, nullptr},
    {SCREEN_SPEAKER_TEST, RunSpeakerTest, nullptr, nullptr, nullptr},
    {SCREEN_LESSONS, EnterLessons, LessonsTick, LessonsKey, nullptr},
    {SCREEN_SCORE, EnterScore, ScoreTick, nullptr, nullptr},
    {SCREEN_SEND_SCORE, EnterSendScore, nullptr, SendScoreKey, nullptr},
    {SCREEN_GAME_OVER, AnnounceGameOver, GameOverTick, nullptr, nullptr},
    {SCREEN_MATCH, MatchStart, MatchTick, MatchKeyDown, MatchKeyUp},
    {SCREEN_PARTNER_MATCH, nullptr, PartnerMatchTick, PartnerMatchKey, PartnerMatchKeyUp},
    {SCREEN_PARTNER_SELECT, nullptr, PartnerSelectTick, PartnerSelectKey, nullptr},
    {SCREEN_VOICE_CHAT, nullptr, ChatTick, nullptr, nullptr},
    {SCREEN_PARTNER_MENU, EnterPartnerMenu, nullptr, PartnerMenuKey, nullptr},
    {SCREEN_MATCH_TIME, EnterMatchTime, MatchTimeTick, MatchTimeKey, nullptr},
}};

}  // namespace

const ScreenHandlers* ScreenHandlersOf(uint32_t screen) {
  for (const ScreenHandlers& s : kScreens)
    if (s.screen == screen) return &s;
  return nullptr;
}
