#pragma once
// The voice menus and the screens outside the matches: the front door for the
// shell, the match and partner play.
#include <cstdint>
#include <string_view>

// Main menu.
void EnterMainMenu();                 // first entry after the intro
[[nodiscard]] bool MainMenuKey(uint32_t key);  // false: leave the game
void MainMenuTick();
void ReturnToMainMenu();              // every screen that goes back to the main menu
void AnnounceMainMenuItem();
void StopMainMenuSounds();
void StopMenuBackground();
void ExitGame();                      // the exit phrase to its end

// End of a match: the caller has set screen to SCREEN_GAME_OVER, released its
// sounds and set outcomeCode.
void AnnounceGameOver();
void GameOverTick();

// Spoken numbers and the score screen.
void SayNumber(int n);                // 0..999
void SayTwoNumbers(int a, int b);     // 0..99 each
void SpellText(std::string_view text);
void SayScore();
[[nodiscard]] bool AdvanceSpeech();   // true while the queue still speaks
void StopNumberSounds();
void ScoreTick();
