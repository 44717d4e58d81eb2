#pragma once
// The sound manifest: every sound file of the game with what it is made from.
#include <string>
#include <vector>

namespace soundgen {

// A voice preset: "voice menu = en-gb+f3 160 50" (espeak-ng voice, words per minute, pitch).
struct Voice {
  std::string name;
  std::string espeakVoice;
  int speed = 160;
  int pitch = 50;
};

// One source of sound; the layers of an entry are mixed.
struct Layer {
  enum class Kind { kSay, kSox } kind = Kind::kSay;
  Voice voice;                   // kSay
  std::string text;              // kSay: the phrase
  std::vector<std::string> sox;  // kSox: effect arguments after "sox -n"
  double delaySeconds = 0.0;
  double gainDb = 0.0;
};

struct Entry {
  std::string name;  // as the game writes it: "level1\ball.vgz"
  int line = 0;
  std::vector<Layer> layers;
  std::vector<std::string> post;  // sox effects on the mix
  double loopSeconds = 0.0;       // > 0: a seamless loop, crossfaded over this long
  bool exactLoop = false;         // loops as rendered: no trimming, fading or crossfade
  double peakDb = -1.0;           // with a kind: the true-peak ceiling; without: the sample peak
  std::string kind;               // speech, cue, bed or effect: its loudness target
  double levelDb = 0.0;           // with a kind: offset from the kind's target
  double targetLufs = 0.0;        // the kind's target plus levelDb; 0 without a kind
  std::string recipe;             // the entry's lines, for change detection
};

// "target KIND = LUFS": the loudness every file of a kind is brought to.
struct Target {
  std::string kind;
  double lufs = 0.0;
};

struct Manifest {
  std::vector<Target> targets;
  std::vector<Entry> entries;
  std::vector<std::string> errors;  // "line N: ..."
};

[[nodiscard]] Manifest ParseManifest(const std::string& text);
// The target loudness of a kind, or null when the manifest gives none.
[[nodiscard]] const double* TargetOf(const Manifest& m, const std::string& kind);

// Names that the game could not find or would confuse: outside the game directory,
// listed twice, or a folder or file spelled in two letter cases ("Level1" and "level1"
// are one name to the game's resolver but two on disk). One message each.
[[nodiscard]] std::vector<std::string> CheckNames(const std::vector<Entry>& entries);

// The name as a path below the game directory: backslashes become '/'.
[[nodiscard]] std::string ToPath(std::string name);

}  // namespace soundgen
