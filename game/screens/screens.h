#pragma once
// The voice menus and the screens outside the matches: the front door for the
// shell, the match and partner play. Every screen's routines have the shapes of
// the screen table: bool Enter...() (false: it could not open), void ...Tick(),
// bool ...Key(key, repeat, leftHand) (false only when the program is to close).
#include <cstdint>
#include <string_view>

// The menu sound sets, loaded at start-up (false: a file is missing) and released at the end.
[[nodiscard]] bool LoadMenuSounds();
void ReleaseMenuSounds();

// The intro phrase at start-up; it ends by itself or on Ctrl, then the main menu opens.
void StartIntro();
void IntroTick();
bool IntroKey(uint32_t key, int repeat, int leftHand);

// Main menu.
bool EnterMainMenu();                                      // first entry after the intro; always true
bool MainMenuKey(uint32_t key, int repeat, int leftHand);  // quit: the exit phrase, then false
void MainMenuTick();
void ReturnToMainMenu();  // every screen that goes back to the main menu
void AnnounceMainMenuItem();
void StopMainMenuSounds();
void StopMenuBackground();
void ExitGame();  // the exit phrase to its end

// What a match against the computer never plays: the main menu, the difficulty and
// lessons menus, and the score screens' words and letters (a match speaks only the
// numbers). The match releases them before loading its own sounds; they load again
// while its result is announced. A set that fails to load stays released, its screen
// silent, and is tried again the next time.
void ReleaseSoundsUnheardInMatch();
void LoadSoundsUnheardInMatch();

// The difficulty menu: five levels and the return phrase; Enter on a level starts a match.
bool EnterDifficultyMenu();  // always true
void DifficultyTick();
bool DifficultyKey(uint32_t key, int repeat, int leftHand);
// What Enter on a level does: a new match against the computer at that level, with
// no points yet. False (screen unchanged) when the match sounds cannot be loaded.
[[nodiscard]] bool StartMatchAtLevel(int32_t level);

// Learn game sounds: the lessons menu, and the two lessons whose explanations
// each come with the very sound the match plays.
[[nodiscard]] bool EnterLessons();
void LessonsTick();
bool LessonsKey(uint32_t key, int repeat, int leftHand);

// The match time menu: the length of each half, 45 down to 20 minutes.
[[nodiscard]] bool EnterMatchTime();
void MatchTimeTick();
bool MatchTimeKey(uint32_t key, int repeat, int leftHand);

// The speaker test: four phrases from front left, front right, rear left, rear right.
// Plays all four to their end, then returns to the main menu; false when a sound
// cannot be prepared (nothing is played).
[[nodiscard]] bool RunSpeakerTest();

// The saved match against the computer, "game.dat". SaveGame is F2 in the match;
// LoadSavedGame the main menu's load game item: true when the saved match runs again.
void SaveGame();
[[nodiscard]] bool LoadSavedGame();
// The running match as the record holds it, and back (the networked match saves the
// same record). RestoreSavedMatch stores every field but the controlled player and
// gives the key that selects him again ('1'..'9', '0', Enter, or 11 for nobody).
struct SavedMatch;
[[nodiscard]] SavedMatch CaptureSavedMatch();
[[nodiscard]] uint32_t RestoreSavedMatch(const SavedMatch& m);

// The help pages over the match against the computer: a voice menu of recorded
// topics, opened by the help request (F1) while the match freezes. OpenHelp loads
// the records and plays the hint; false (nothing loaded) when a file is missing.
// HelpKey takes every key while help is open: arrows move round the topics, Enter
// replays or returns, Escape returns to the match.
[[nodiscard]] bool OpenHelp();
void HelpKey(uint32_t key);

// End of a match: the caller has released its sounds and set outcomeCode; entering
// the game-over screen announces the result. Always true.
bool AnnounceGameOver();
void GameOverTick();

// Spoken numbers and the score screen.
void SayNumber(int n);             // 0..999
void SayTwoNumbers(int a, int b);  // 0..99 each
void SpellText(std::string_view text);
void SayScore();
[[nodiscard]] bool AdvanceSpeech();  // true while the queue still speaks
void StopNumberSounds();
bool EnterScore();  // speaks the final score; always true
void ScoreTick();
