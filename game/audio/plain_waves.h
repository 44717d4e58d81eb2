#pragma once
// The three plain WAV files played directly (unscrambled), as path formats with
// the game directory as "%s".
inline constexpr const char* kWaveSayConfigFirst = "%sgame\\say_config_first.wav";
inline constexpr const char* kWaveNewList = "%slevel3\\new_list.wav";
inline constexpr const char* kWaveReminder = "%slevel3\\reminder.wav";
inline constexpr const char* kPlainWaves[] = {kWaveSayConfigFirst, kWaveNewList, kWaveReminder};
