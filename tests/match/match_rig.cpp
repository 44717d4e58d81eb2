/*
 * Builds a game directory of short sounds, runs the simulated shell on it and keeps what the run
 * reports. The constructor writes the files and keys.ini, creates the Sim with callbacks that fill
 * the trace and audio, then starts the match unless told not to. Tests then alternate key presses
 * and ticks, and search the trace from a mark. The match state itself is in the global game, which
 * tests read and change directly, while the moved keys are shared by all rigs.
 */
#include "tests/match/match_rig.h"

#include "game/match/match.h"
#include "game/match/match_internal.h"
#include "game/match/match_sound_table.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/help_sound_table.h"
#include "game/screens/screens.h"
#include "game/shell/game_state.h"
#include "game/shell/shell.h"
#include "tests/support/trace_record.h"
#include "game/shell/key_names.h"

namespace matchtest {

void WriteMatchFiles(const testkit::GameDir& dir, int soundMs) {
  dir.WriteStartupFiles(soundMs, soundMs);
  for (const MatchSoundEntry& e : MatchSoundEntries()) dir.WriteSound(e.name, soundMs, 440, 1);
  for (const std::string& name : HelpSoundNames()) dir.WriteSound(name, soundMs);
  for (const OutcomeSound& o : OutcomeSounds()) dir.WriteSound(o.name, soundMs);
}

std::string L1(std::string_view base) { return "level1\\" + std::string(base) + ".vgz"; }

bool Idle() { return !SequenceRunning(); }

namespace {
// Outlives the single rig: the constructor writes these pairs to keys.ini and Pressed reads them
// at each key press, so a change between the two would make them disagree.
std::vector<std::pair<std::string, std::string>> movedKeys;
}

void PlayWithMovedKeys(std::vector<std::pair<std::string, std::string>> moves) { movedKeys = std::move(moves); }

// Names are compared as bound keys, not as text, and Shift and Ctrl first get their side. With the
// pair RightCtrl and K, "Ctrl" with right set becomes RightCtrl, matches, and K is pressed; the
// left Ctrl stays itself.
std::optional<KeyInfo> MatchRig::Pressed(std::string_view key, bool right) {
  const bool sided = key == "Shift" || key == "Ctrl";
  const std::optional<BoundKey> bound =
      BoundKeyByName(sided ? std::string(right ? "Right" : "Left") + std::string(key) : key);
  for (const auto& [from, to] : movedKeys)
    if (bound && BoundKeyByName(from) == bound) return LookupKey(to, false);
  return LookupKey(key, right);
}

MatchRig::MatchRig(const RigOptions& options) {
  WriteMatchFiles(dir);
  std::string keys = options.keysIni;
  if (!movedKeys.empty()) {
    // The section is appended straight after the test's own text, so that text must end with a
    // line break when both are used.
    keys += "[match]\n";
    for (const auto& [from, to] : movedKeys) keys.append(from).append(" = ").append(to).append("\n");
  }
  if (!keys.empty()) dir.WriteText("keys.ini", keys);
  SimOptions sim_options;
  sim_options.dir = dir.path();
  sim_options.seed = options.seed;
  sim_options.noRender = !options.listen;
  platform::AudioTap tap;
  if (options.listen)
    tap = [this](const int16_t* s, int frames) {
      // A frame is one left and one right sample, so 100 frames add 200 values.
      audio.insert(audio.end(), s, s + static_cast<std::ptrdiff_t>(frames) * 2);
    };
  sim = std::make_unique<Sim>(
      sim_options,
      [this](const std::string& line) {
        // Both vectors grow together, so a mark taken from lines is also a valid index into raw.
        raw.push_back(line);
        lines.push_back(testkit::ParseTraceLine(line));
      },
      std::move(tap));
  game.matchMinutes = options.matchMinutes;
  if (options.startMatch) Start(options.difficulty);
}

MatchRig::~MatchRig() {
  // The Sim goes first because its callbacks write to lines, raw and audio. Those members are
  // declared after sim and would otherwise be destroyed before it. Lines traced during the
  // shutdown also get into the record this way.
  sim.reset();
  testkit::RecordTrace("match", raw);
}

bool MatchRig::Start(int difficulty) {
  if (StartMatchAtLevel(difficulty)) return true;
  SwitchScreen(SCREEN_DIFFICULTY);
  return false;
}

void MatchRig::Tick(int n) {
  for (int i = 0; i < n; ++i) sim->Tick();
}

// The condition is tested before each tick, so one that already holds costs no time, and once more
// after the last tick.
bool MatchRig::TickUntil(const std::function<bool()>& pred, int maxTicks) {
  for (int i = 0; i < maxTicks; ++i) {
    if (pred()) return true;
    Tick();
  }
  return pred();
}

void MatchRig::KickOff() {
  // The result is dropped: if the kick-off is not over after 400 ticks, the caller's own checks
  // have to notice.
  TickUntil([] { return !game.restartEvent.active && game.ballHolder == 1; }, 400);
}

void MatchRig::Down(std::string_view key, bool right) {
  // A name that LookupKey does not know presses nothing and raises no error.
  if (const auto k = Pressed(key, right)) sim->KeyDown(*k, false);
}

void MatchRig::Up(std::string_view key, bool right) {
  if (const auto k = Pressed(key, right)) sim->KeyUp(*k);
}

// No tick passes between the press and the release, so virtual time does not advance through Tick
// here.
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
