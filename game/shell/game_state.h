#pragma once
// The one record of every game variable. Zero-filled at start; every room of the game
// reads and writes it directly on the game thread.
#include <cstdint>
#include <string>

#include "game/audio/sound.h"
#include "game/match/match_fields.h"
#include "game/partner/chat_fields.h"
#include "game/partner/partner_fields.h"
#include "game/partner/partner_match_fields.h"
#include "game/screens/screen_fields.h"
#include "platform/window.h"

enum : uint32_t {
  SCREEN_INTRO = 0,
  SCREEN_MAIN_MENU = 1,
  SCREEN_DIFFICULTY = 2,
  SCREEN_SPEAKER_TEST = 4,
  SCREEN_LESSONS = 5,
  SCREEN_SCORE = 6,
  SCREEN_SEND_SCORE = 8,
  SCREEN_GAME_OVER = 10,
  SCREEN_MATCH = 100,
  SCREEN_PARTNER_MATCH = 101,
  SCREEN_PARTNER_SELECT = 102,
  SCREEN_VOICE_CHAT = 103,
  SCREEN_PARTNER_MENU = 104,
  SCREEN_MATCH_TIME = 105,
};

// How the last match ended (outcomeCode): the game-over screen's phrase. Plain numbers,
// as a saved result would hold them.
enum : int32_t {
  kOutcomeGameOver = 10,  // abandoned, drawn against the computer, saved, or a match still on
  kOutcomeWon = 20,
  kOutcomeLostToComputer = 30,
  kOutcomeLostToPartner = 40,
  kOutcomeDrawnWithPartner = 50,
};

// Sizes of the menu sound sets loaded at start-up.
inline constexpr int kMainMenuSoundCount = 13;
inline constexpr int kDifficultySoundCount = 7;
inline constexpr int kNumberSoundCount = 64;
inline constexpr int kLessonsMenuSoundCount = 4;

// Each room keeps its own fields in a base of its own; all are read as game.field.
struct GameState : MatchFields, ScreenFields, PartnerFields, PartnerMatchState, ChatFields {
  // Shared fields.
  uint32_t screen = 0;
  int32_t tickEnabled = 0;
  int32_t difficulty = 0;
  int32_t level = 0;
  int32_t matchPoints = 0;
  int32_t outcomeCode = 0;
  int32_t matchMinutes = 0;
  uint8_t saveLocked = 0;
  uint8_t helpShown = 0;
  uint8_t chatMode = 0;
  platform::WindowHandle mainWindow = 0;
  platform::WindowHandle speechWindow = 0;
  uint32_t speechMessage = 0;
  std::string gameDir;                             // ends with '/': the sounds, read-only
  std::string helperDir;                           // the speech relay's program, read-only
  std::string configDir;                           // the player's profile and settings
  std::string dataDir;                             // the player's saved game and partner records
  std::string runtimeDir;                          // the sound library's configuration of this run
  platform::ChatControls* chatControls = nullptr;  // the two captions, the history and the input box

  // Profile (read at start-up).
  std::string playerFirstName;
  std::string playerLastName;
  std::string playerLogin;

  // Start-up and the first paint.
  int32_t initOk = 0;
  int32_t introStarted = 0;
  SoundHandle introSound = nullptr;
  SoundHandle endSound = nullptr;

  // Menu sound sets loaded at start-up, each with its released flag.
  SoundHandle mainMenuSounds[kMainMenuSoundCount] = {};
  uint8_t mainMenuReleased = 0;
  SoundHandle difficultySounds[kDifficultySoundCount] = {};
  uint8_t difficultyReleased = 0;
  SoundHandle numberSounds[kNumberSoundCount] = {};
  uint8_t numberSoundsReleased = 0;
  uint8_t scoreWordsReleased = 0;  // the score's words and letters alone, away during a match
  SoundHandle lessonsMenuSounds[kLessonsMenuSoundCount] = {};
  uint8_t lessonsMenuReleased = 0;

  // Partner play flags cleared at start-up.
  uint8_t partnerSoundsLoaded = 0;
};

extern GameState game;

// Back to the zero-filled record (a new run of the program, for the driver and tests).
void ResetGameState();
