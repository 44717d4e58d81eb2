// Numbers, letters and the final score spoken as a queue of recorded words,
// one word after another from the tick. The score screen reads it too.
#include <algorithm>

#include "game/screens/screens.h"
#include "game/screens/spoken_numbers.h"
#include "game/shell/game_state.h"

namespace {

// These slots must match the order in which the number sound names are built.
constexpr int32_t kHundred = 28;
constexpr int32_t kThousand = 29;
constexpr int32_t kFinalScoreIntro = 30;
constexpr int32_t kPoints = 33;
constexpr int32_t kFirstLetter = 38;

// Writes the queue from entry 0; words past the 40th are dropped.
class QueueWriter {
 public:
  QueueWriter() { std::fill(std::begin(game.speechQueue), std::end(game.speechQueue), -1); }
  void Put(int32_t slot) {
    // The position advances even when a word is dropped, so next() can exceed the queue length and
    // must be clamped before it is used as an index.
    if (next_ < kSpeechQueueLength) game.speechQueue[next_] = slot;
    ++next_;
  }
  // The two-digit rule: up to twenty one word, else the ten's word and the units.
  void BelowHundred(int value) {
    if (value <= 20) {
      Put(value);
      return;
    }
    // For 47 this puts slot 22, the word forty, and then 7; for 30 it puts slot 21 alone.
    Put(value / 10 + 18);
    if (value % 10) Put(value % 10);
  }
  int next() const { return next_; }
  void Truncate(int length) {
    for (int i = std::max(length, 0); i < kSpeechQueueLength; ++i) game.speechQueue[i] = -1;
    next_ = std::max(length, 0);
  }

 private:
  int next_ = 0;
};

// The first word starts at once; later words need AdvanceSpeech. An empty queue plays nothing.
void StartSpeaking() {
  game.speechPos = 0;
  if (game.speechQueue[0] >= 0) SoundPlay(game.numberSounds[game.speechQueue[0]], 0, 0);
}

bool IsSlot(int32_t entry) { return entry >= 0 && entry < kNumberSoundCount; }

// The position may rest at 40, one past the array, so reads go through this check and get -1
// there.
int32_t Entry(int32_t pos) { return pos >= 0 && pos < kSpeechQueueLength ? game.speechQueue[pos] : -1; }

}  // namespace

void SayNumber(int n) {
  n = std::clamp(n, 0, 999);
  QueueWriter q;
  // 345 becomes 3, hundred, forty, 5, while numbers below 100 skip the hundreds.
  if (n > 99) {
    q.Put(n / 100);
    q.Put(kHundred);
  }
  q.BelowHundred(n % 100);  // 200 says two, hundred, zero
  StartSpeaking();
}

void SayTwoNumbers(int a, int b) {
  QueueWriter q;
  q.BelowHundred(std::clamp(a, 0, 99));
  q.BelowHundred(std::clamp(b, 0, 99));
  StartSpeaking();
}

void SpellText(std::string_view text) {
  // Constructing the writer fills the queue with -1, which is what marks characters without a word
  // in the direct writes below.
  QueueWriter q;
  for (std::size_t i = 0; i < text.size() && i < kSpeechQueueLength; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') game.speechQueue[i] = c - '0';
    else if (c >= 'a' && c <= 'z') game.speechQueue[i] = kFirstLetter + (c - 'a');
  }
  // Speech stops just before the first character that has no word.
  for (int i = 0; i < kSpeechQueueLength; ++i)
    if (game.speechQueue[i] < 0) {
      // Clears everything after the gap too. Otherwise a further AdvanceSpeech call would step
      // over the gap and speak the rest.
      q.Truncate(i);
      break;
    }
  StartSpeaking();
}

// Builds the phrase from the highest digits down: 345678 is queued as the intro, 3, hundred,
// forty, 5, thousand, 6, hundred, seventy, 8, points.
void SayScore() {
  int v = std::max(game.matchPoints, 0);
  QueueWriter q;
  q.Put(kFinalScoreIntro);
  if (const int h = v / 100000; h > 0) {
    // Slots above 20 hold other words, so the count is capped there.
    q.Put(std::min(h, 20));
    q.Put(kHundred);
    v -= 100000 * h;
  }
  if (const int t = v / 10000; t >= 2) {
    q.Put(t + 18);
    v -= 10000 * t;
    // 40000 needs the word thousand straight after forty; with 45000 it must wait until the 5 has
    // been said.
    if (v < 1000) q.Put(kThousand);
    if (const int k = v / 1000; k > 0) {
      q.Put(k);
      q.Put(kThousand);
      v -= 1000 * k;
    }
  } else {
    const int k = v / 1000;
    if (k > 0) q.Put(k);
    // More than the intro in the queue means hundreds or units of thousands were said, so 300000
    // still gets its thousand.
    if (q.next() > 1) q.Put(kThousand);
    v -= 1000 * k;
  }
  if (const int c = v / 100; c > 0) {
    q.Put(c);
    q.Put(kHundred);
    v -= 100 * c;
  }
  if (v > 19) {
    q.Put(v / 10 + 18);
    if (v % 10 > 0) q.Put(v % 10);
  } else {
    q.Put(v);
  }
  // Leaves one entry free for the closing word.
  int length = std::min(q.next(), kSpeechQueueLength - 1);
  // Drops the zero that a round score such as 300 ends with; a score of 0 keeps it, as it is the
  // only number said.
  if (game.matchPoints > 0)
    while (length > 1 && game.speechQueue[length - 1] == 0) --length;
  q.Truncate(length);
  q.Put(kPoints);
  StartSpeaking();
  game.tickEnabled = 1;
}

bool AdvanceSpeech() {
  const int32_t entry = Entry(game.speechPos);
  if (IsSlot(entry) && SoundIsPlaying(game.numberSounds[entry])) return true;
  // Stops counting at the queue length, so calls after the end keep returning false.
  if (game.speechPos < kSpeechQueueLength) ++game.speechPos;
  const int32_t next = Entry(game.speechPos);
  if (!IsSlot(next)) return false;
  SoundPlay(game.numberSounds[next], 0, 0);
  return true;
}

void StopNumberSounds() { SoundSetStopAll(game.numberSounds); }

bool SpeechAtWord() { return IsSlot(Entry(game.speechPos)); }

bool FinalScoreIntroPlaying() { return SoundIsPlaying(game.numberSounds[kFinalScoreIntro]); }
