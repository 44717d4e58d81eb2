// Start-up, painting, help and tear-down of the main window.
#include "common/profile/profile.h"
#include "game/match/match.h"
#include "game/partner/partner.h"
#include "game/audio/plain_waves.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/player_files.h"
#include "game/shell/random.h"
#include "game/shell/key_bindings.h"
#include "game/shell/settings.h"
#include "game/shell/shell.h"
#include "game/speech/relay.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/player_folders.h"
#include "platform/window.h"

namespace {

constexpr int kTickMs = 50;

// Said by a message box and on standard error, in the player's words.
constexpr const char* kNoSound = "No sound output could be opened: is PipeWire or PulseAudio running?";
constexpr const char* kNoTimer = "The game's clock could not be started. Please start Kickvox again.";
constexpr const char* kProfileUnreadable =
    "Your profile could not be read. Run kickvoxprofile (Kickvox profile in your menu) to enter it again.";
constexpr const char* kNoProfile =
    "Kickvox needs your profile first. Run kickvoxprofile (Kickvox profile in your menu) to enter your name and login.";

std::string SoundsMissing() {
  return "Some of the game's sounds could not be loaded from " + game.gameDir + ". Please reinstall Kickvox.";
}

void Fail(const std::string& text) {
  game.initOk = 0;
  platform::WindowFail(text);
}

// The player's own folders exist before anything is read from them.
bool MakePlayerFolders() {
  for (const std::string* dir : {&game.configDir, &game.dataDir, &game.runtimeDir}) {
    if (dir->empty()) {
      Fail("Your home folder is not known, so Kickvox has nowhere to keep your profile. Set HOME and start it again.");
      return false;
    }
    if (!platform::MakeFolders(*dir)) {
      Fail("The folder " + *dir + " could not be made, so Kickvox has nowhere to keep your files.");
      return false;
    }
  }
  return true;
}

bool SecondInitialisation() {
  if (!SoundInit()) {
    Fail(kNoSound);
    return false;
  }
  if (!platform::WindowStartTimer(kTickMs)) {
    Fail(kNoTimer);
    return false;
  }
  RandomSeed(platform::ClockSeed());
  if (!LoadMenuSounds()) {
    Fail(SoundsMissing());
    return false;
  }
  SwitchScreen(SCREEN_INTRO);
  game.tickEnabled = 1;
  game.chatMode = 0;
  game.saveLocked = 0;
  game.partnerSoundsLoaded = 0;
  game.matchMinutes = 45;
  if (!profile::ProfileLoadLogin(game.configDir, game.playerLogin)) {
    Fail(kProfileUnreadable);
    return false;
  }
  return true;
}

}  // namespace

void OnInitDialog() {
  game.initOk = 1;
  const platform::GameFolders folders = platform::ProgramFolders();
  game.gameDir = folders.game;
  game.helperDir = folders.helpers;
  game.configDir = folders.config;
  game.dataDir = folders.data;
  game.runtimeDir = folders.runtime;
  if (game.gameDir.empty()) {
    Fail("The game's own folder could not be found. Please reinstall Kickvox.");
    return;
  }
  if (!MakePlayerFolders()) return;
  (void)TakeOverOldFiles(game.gameDir, game.configDir, game.dataDir);
  // A kill during a save or a settings rewrite leaves its temporary behind.
  for (const char* name : {kSettingsFileName, profile::kFileName})
    (void)platform::RemoveStaleTemporaries(game.configDir, name);
  (void)platform::RemoveStaleTemporaries(game.dataDir, "game.dat");
  SettingsLoad(game.configDir);
  KeyBindingsLoad(game.configDir);
  if (!GameSettings().warning.empty()) platform::WindowMessageBox(GameSettings().warning, "Error!");
  game.mainWindow = platform::MainWindowHandle();
  game.helpShown = 0;
  RelayRegister();

  if (!profile::ProfileLoadNames(game.configDir, game.playerFirstName, game.playerLastName)) {
    // The spoken request first; the box says where the profile is made.
    if (PlayWaveFile(kWaveSayConfigFirst)) Fail(kNoProfile);
    else
      Fail(platform::FileExists(platform::ResolveGamePath(game.gameDir, "game\\say_config_first.wav"))
               ? kNoSound
               : SoundsMissing());
    return;
  }
  if (!SecondInitialisation()) return;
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
  ReleasePartnerPlay();
  ReleaseMatchSounds();
  ReleaseMenuSounds();
  SoundRelease(game.introSound);
  game.introSound = nullptr;
  platform::WindowStopTimer();
  SoundShutdown();
}
