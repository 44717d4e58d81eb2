// Start-up, painting, help and tear-down of the main window.
#include "common/profile/profile.h"
#include "game/match/match.h"
#include "game/partner/chat.h"
#include "game/partner/peer_link.h"
#include "game/audio/plain_waves.h"
#include "game/screens/screens.h"
#include "game/screens/menu_sounds.h"
#include "game/shell/game_state.h"
#include "game/shell/random.h"
#include "game/shell/settings.h"
#include "game/shell/shell.h"
#include "game/speech/relay.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"

namespace {

constexpr int kTickMs = 50;

bool SecondInitialisation() {
  if (!SoundInit()) {
    platform::WindowMessageBox("DSound not created", "Error!");
    return false;
  }
  if (!platform::WindowStartTimer(kTickMs)) return false;
  RandomSeed(platform::ClockSeed());
  if (!LoadMainMenuSounds() || !LoadDifficultySounds() || !LoadNumberSounds() ||
      !LoadLessonsMenuSounds())
    return false;
  SwitchScreen(SCREEN_INTRO);
  game.tickEnabled = 1;
  game.chatMode = 0;
  game.saveLocked = 0;
  game.partnerSoundsLoaded = 0;
  game.matchMinutes = 45;
  return profile::ProfileLoadLogin(game.gameDir, game.playerLogin);
}

}  // namespace

void OnInitDialog() {
  game.initOk = 1;
  if (!platform::SystemDirectoriesKnown()) {
    game.initOk = 0;
    platform::WindowClose();
    return;
  }
  game.gameDir = platform::ProgramDirectory();
  if (game.gameDir.empty()) {
    game.initOk = 0;
    platform::WindowClose();
    return;
  }
  // A kill during a save or a settings rewrite leaves its temporary behind.
  for (const char* name : {kSettingsFileName, "game.dat", profile::kFileName})
    (void)platform::RemoveStaleTemporaries(game.gameDir, name);
  SettingsLoad(game.gameDir);
  if (!GameSettings().warning.empty()) platform::WindowMessageBox(GameSettings().warning, "Error!");
  game.mainWindow = platform::MainWindowHandle();
  game.helpShown = 0;
  RelayRegister();

  if (!profile::ProfileLoadNames(game.gameDir, game.playerFirstName, game.playerLastName)) {
    PlayWaveFile(kWaveSayConfigFirst);
    game.initOk = 0;
    platform::WindowClose();
    return;
  }
  if (!SecondInitialisation())
    platform::WindowMessageBox("Error in second initialisation", "Error!");
  game.chatControls = platform::CreateChatControls();
}

void OnPaint() {
  if (!game.initOk) return;
  if (game.introStarted == 0) {
    game.introStarted = 1;
    // A Ctrl pressed before the window was first painted has already skipped the intro.
    if (game.screen == SCREEN_INTRO) StartIntro();
  }
}

void WinHelp() {
  if (game.helpShown) return;
  // Only the match against the computer has help; the networked match refuses it.
  if (game.screen != SCREEN_MATCH) return;
  // Opening the help pages also freezes the match.
  if (OpenHelp()) game.helpShown = 1;
}

void OnDestroy() {
  // Leaving the program leaves the waiting list and frees the peer ports.
  PartnerLinkClose();
  SoundSetStopAll(game.partnerSounds);
  for (SoundHandle& h : game.partnerSounds) {
    SoundRelease(h);
    h = nullptr;
  }
  SoundRelease(game.checkConnectedSound);
  game.checkConnectedSound = nullptr;
  SoundReleaseListener(game.partnerListener);
  game.partnerListener = nullptr;
  game.partnerSoundsLoaded = 0;
  // Closing the window in a match or in the chat: their sounds go with the rest.
  ReleaseChatSounds();
  ReleaseMatchSounds();
  ReleaseMainMenuSounds();
  ReleaseDifficultySounds();
  ReleaseLessonsMenuSounds();
  ReleaseNumberSounds();
  SoundRelease(game.introSound);
  game.introSound = nullptr;
  platform::WindowStopTimer();
  SoundShutdown();
}
