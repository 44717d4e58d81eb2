#pragma once
// The spoken word queue as the score screen reads it.

// True while the queue's current entry is a word (not past its end).
[[nodiscard]] bool SpeechAtWord();
[[nodiscard]] bool FinalScoreIntroPlaying();
