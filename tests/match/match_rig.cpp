#include "tests/match/match_rig.h"

#include "game/match/match.h"
#include "game/match/match_sound_table.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/help_sound_table.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "platform/keys.h"
#include "platform/trace.h"
#include "platform/virtual/virtual_time.h"
#include "platform/window.h"
#include "tools/sim/key_names.h"

namespace matchtest {

void WriteMatchFiles(const testkit::GameDir& dir, int soundMs) {
  dir.WriteStartupFiles(soundMs, soundMs);
  for (const MatchSoundEntry& e : MatchSoundEntries()) dir.WriteSound(e.name, soundMs, 440, 1);
  for (const std::string& name : HelpSoundNames()) dir.WriteSound(name, soundMs);
  for (const OutcomeSound& o : OutcomeSounds()) dir.WriteSound(o.name, soundMs);
}

std::string L1(std::string_view base) { return "level1\\" + std::string(base) + ".vgz"; }

MatchRig::MatchRig(const RigOptions& options) {
  WriteMatchFiles(dir);
  ResetGameState();
  platform::VirtualReset(dir.path(), options.seed);
  platform::AudioUseLowRateLoopback(options.lowRate);
  platform::TraceSetSink([this](const std::string& line) {
    raw.push_back(line);
    lines.push_back(testkit::ParseTraceLine(line));
  });
  if (!options.lowRate)
    platform::VirtualSetAudioTap([this](const int16_t* s, int frames) { audio.insert(audio.end(), s, s + frames * 2); });
  OnInitDialog();
  OnPaint();
  game.matchMinutes = options.matchMinutes;
  if (options.startMatch) Start(options.difficulty);
}

MatchRig::~MatchRig() {
  ReleaseMatchSounds();  // a match still running when the test ends
  OnDestroy();
  platform::VirtualSetAudioTap({});
  platform::TraceSetSink({});
}

bool MatchRig::Start(int difficulty) {
  game.difficulty = difficulty;
  game.screen = SCREEN_MATCH;
  game.matchPoints = 0;
  game.outcomeCode = 10;
  if (!MatchStart()) {
    game.screen = SCREEN_DIFFICULTY;
    return false;
  }
  game.tickEnabled = 1;
  return true;
}

void MatchRig::Tick(int n) {
  for (int i = 0; i < n; ++i) {
    if (platform::VirtualTimerRunning()) OnTimer(platform::kGameTimerId);
    platform::VirtualAdvance(50);
  }
}

bool MatchRig::TickUntil(const std::function<bool()>& pred, int maxTicks) {
  for (int i = 0; i < maxTicks; ++i) {
    if (pred()) return true;
    Tick();
  }
  return pred();
}

void MatchRig::KickOff() {
  TickUntil([] { return !game.restartEvent.active && game.ballHolder == 1; }, 400);
}

void MatchRig::Down(std::string_view key, bool right) {
  const auto k = LookupKey(key, right);
  if (!k) return;
  WindowMessage m;
  m.kind = MessageKind::KeyDown;
  m.key = k->vk;
  m.keyDataHigh = platform::KeyDataHighWord(k->scan, k->extended, false);
  PreTranslateMessage(m);
}

void MatchRig::Up(std::string_view key, bool right) {
  const auto k = LookupKey(key, right);
  if (!k) return;
  WindowMessage m;
  m.kind = MessageKind::KeyUp;
  m.key = k->vk;
  m.keyDataHigh = platform::KeyDataHighWord(k->scan, k->extended, true) | 0x8000u;
  PreTranslateMessage(m);
}

void MatchRig::Key(std::string_view key, bool right) {
  Down(key, right);
  Up(key, right);
}

int MatchRig::IndexOf(std::size_t from, std::string_view ev, std::string_view name) const {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].ev == ev && (name.empty() || lines[i].Str("name") == name)) return static_cast<int>(i);
  return -1;
}

int MatchRig::Count(std::size_t from, std::string_view ev, std::string_view name) const {
  int n = 0;
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].ev == ev && (name.empty() || lines[i].Str("name") == name)) ++n;
  return n;
}

bool MatchRig::Heard(std::size_t from, std::string_view name) const {
  return Count(from, "play", name) + Count(from, "loop", name) + Count(from, "playwait", name) > 0;
}

std::string MatchRig::Trace(std::size_t from) const {
  std::string text;
  for (std::size_t i = from; i < raw.size(); ++i) text += raw[i] + "\n";
  return text;
}

}  // namespace matchtest
