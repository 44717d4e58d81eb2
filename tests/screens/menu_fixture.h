#pragma once
// A game directory with short sounds under every name the menus and screens use.
#include <string>

#include "game/profile/send_score_sound_table.h"
#include "game/screens/game_over_sound_table.h"
#include "game/screens/lesson_sound_table.h"
#include "game/screens/match_time_sound_table.h"
#include "game/screens/speaker_test_sound_table.h"
#include "game/audio/vgz_format.h"
#include "tests/support/game_dir.h"

namespace testkit {

inline void WriteMenuFiles(const GameDir& dir, int soundMs = 100) {
  dir.WriteStartupFiles(soundMs, 300);
  dir.WriteSound(kExitSoundName, 400);
  for (const OutcomeSound& o : OutcomeSounds()) dir.WriteSound(o.name, soundMs);
  for (const std::string& name : MatchTimeSoundNames()) dir.WriteSound(name, soundMs);
  for (int lesson : {1, 2})
    for (const std::string& name : LessonSoundNames(lesson)) dir.WriteSound(name, soundMs);
  for (const SpeakerTestEntry& e : SpeakerTestEntries()) dir.WriteNoise(e.name, 300);
  dir.WriteSound(kSpeakerTestHrtfHint, soundMs);
  // A silent background loop, so that what is measured is the phrase alone.
  std::vector<uint8_t> silence = MakeWav(22050, 1, std::vector<int16_t>(2205, 0));
  vgz::ScrambleHeader(silence.data(), silence.size());
  dir.WriteFile("menu\\bgrn.vgz", silence);
  for (const std::string& name : SendScoreSoundNames()) dir.WriteSound(name, soundMs);
}

// The names of the "play" events in order.
inline std::vector<std::string> Played(const SimResult& r) {
  std::vector<std::string> names;
  for (const TraceLine& l : r.lines)
    if (l.ev == "play") names.push_back(l.Str("name"));
  return names;
}

}  // namespace testkit
