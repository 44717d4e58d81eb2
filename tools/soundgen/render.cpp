#include "tools/soundgen/render.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "tools/soundgen/loudness.h"
#include "tools/soundgen/process.h"
#include "tools/soundgen/wav_file.h"

namespace soundgen {
namespace {

const std::vector<std::string> kRawFloat = {
    "-t", "raw", "-e", "floating-point", "-b", "32", "-r", std::to_string(kSampleRate), "-c", "1"};

// sox in repeatable mode: its noise and dither start from a fixed seed, so every build
// renders the same bytes.
const std::vector<std::string> kSox = {"sox", "-R"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool RenderLayer(const Layer& layer, const std::string& stem, std::vector<float>& out, std::string& error) {
  const std::string raw = stem + ".raw";
  const std::string log = stem + ".log";
  if (layer.kind == Layer::Kind::kSay) {
    const std::string wav = stem + ".wav";
    // The phrase goes in a file: a text that starts with '-' is then never an option.
    const std::string text = stem + ".txt";
    std::ofstream(text, std::ios::trunc) << layer.text << '\n';
    if (!RunTool({"espeak-ng", "-v", layer.voice.espeakVoice, "-s", std::to_string(layer.voice.speed), "-p",
                  std::to_string(layer.voice.pitch), "-w", wav, "-f", text},
                 log)) {
      error = "espeak-ng failed (see " + log + ")";
      return false;
    }
    if (!RunTool(Concat(Concat(Concat(kSox, {wav}), kRawFloat), {raw}), log)) {
      error = "sox could not convert the speech (see " + log + ")";
      return false;
    }
  } else {
    if (!RunTool(Concat(Concat(Concat(Concat(kSox, {"-n"}), kRawFloat), {raw}), layer.sox), log)) {
      error = "sox failed (see " + log + ")";
      return false;
    }
  }
  if (!ReadRawFloats(raw, out) || out.empty()) {
    error = "no samples from " + raw;
    return false;
  }
  return true;
}

// Cuts silence at both ends (below -60 dB of the peak), keeping 10 ms.
void TrimSilence(std::vector<float>& s) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  const float floor = peak * 0.001f;
  auto loud = [&](float v) { return std::fabs(v) > floor; };
  const auto first = std::find_if(s.begin(), s.end(), loud);
  if (first == s.end()) return;
  const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
  const std::ptrdiff_t keep = kSampleRate / 100;
  const auto b = std::max(s.begin(), first - std::min(keep, first - s.begin()));
  const auto e = last + std::min(keep, s.end() - last);
  s = std::vector<float>(b, e);
}

// A few milliseconds of fade so a one-shot never starts or stops with a click.
void FadeEnds(std::vector<float>& s) {
  const std::size_t n = std::min<std::size_t>(s.size() / 2, kSampleRate / 200);
  for (std::size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

// A constant offset would thump at every start and stop of the sound.
void RemoveOffset(std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += v;
  const auto mean = static_cast<float>(sum / static_cast<double>(s.size()));
  for (float& v : s) v -= mean;
}

// Holds the true peak under the ceiling: a gain that reaches each over-loud sample
// 2 ms ahead and lets go over 60 ms, so speech keeps its loudness without clipping.
void Limit(std::vector<float>& s, double ceilingDb) {
  const double ceiling = std::pow(10.0, ceilingDb / 20.0) * 0.97;  // room for the peaks between samples
  const auto ahead = static_cast<std::size_t>(0.002 * kSampleRate);
  const double release = std::exp(-1.0 / (0.06 * kSampleRate));
  std::vector<double> need(s.size(), 1.0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double a = std::fabs(static_cast<double>(s[i]));
    if (a <= ceiling) continue;
    const std::size_t from = i >= ahead ? i - ahead : 0;
    // Ramp down over the lookahead, so the gain never steps.
    const double span = static_cast<double>(i - from + 1);
    for (std::size_t k = from; k <= i; ++k)
      need[k] = std::min(need[k], 1.0 - (1.0 - ceiling / a) * static_cast<double>(k - from + 1) / span);
  }
  double g = 1.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    g = need[i] < g ? need[i] : need[i] - (need[i] - g) * release;
    s[i] = static_cast<float>(s[i] * g);
  }
}

// Brings the loudness to the target, then holds the true peak under the ceiling; a few
// rounds, as limiting takes a little loudness away.
void NormaliseLoudness(std::vector<float>& s, double targetLufs, double ceilingDb) {
  for (int round = 0; round < 4; ++round) {
    const double now = IntegratedLoudness(s, kSampleRate);
    if (now <= kSilentLufs) return;
    const auto gain = static_cast<float>(std::pow(10.0, (targetLufs - now) / 20.0));
    for (float& v : s) v *= gain;
    if (TruePeakDb(s) <= ceilingDb) return;
    Limit(s, ceilingDb);
    if (std::fabs(IntegratedLoudness(s, kSampleRate) - targetLufs) < 0.1) break;
  }
  // The last word is the ceiling's: never clip to reach a target.
  const double peak = TruePeakDb(s);
  if (peak > ceilingDb) {
    const auto gain = static_cast<float>(std::pow(10.0, (ceilingDb - peak) / 20.0));
    for (float& v : s) v *= gain;
  }
}

void Normalise(std::vector<float>& s, double peakDb) {
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  if (peak <= 0) return;
  const auto gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
  for (float& v : s) v *= gain;
}

}  // namespace

bool MakeSeamlessLoop(std::vector<float>& s, double seconds) {
  const auto x = static_cast<std::size_t>(seconds * kSampleRate);
  if (x == 0 || s.size() < 2 * x) return false;
  const std::size_t n = s.size() - x;
  // Equal-power fade: the layers are noise-like, so their powers add.
  for (std::size_t i = 0; i < x; ++i) {
    const double t = (static_cast<double>(i) + 0.5) / static_cast<double>(x);
    const double in = std::sin(t * std::numbers::pi / 2);
    const double out = std::cos(t * std::numbers::pi / 2);
    s[i] = static_cast<float>(s[i] * in + s[n + i] * out);
  }
  s.resize(n);
  return true;
}

bool RenderEntry(const Entry& entry, const std::string& workDir, std::vector<float>& samples, std::string& error) {
  samples.clear();
  for (std::size_t i = 0; i < entry.layers.size(); ++i) {
    const Layer& layer = entry.layers[i];
    std::vector<float> part;
    if (!RenderLayer(layer, workDir + "/layer" + std::to_string(i), part, error)) return false;
    const auto offset = static_cast<std::size_t>(std::max(0.0, layer.delaySeconds) * kSampleRate);
    const auto gain = static_cast<float>(std::pow(10.0, layer.gainDb / 20.0));
    samples.resize(std::max(samples.size(), offset + part.size()), 0.0f);
    for (std::size_t k = 0; k < part.size(); ++k) samples[offset + k] += part[k] * gain;
  }
  if (!entry.post.empty()) {
    const std::string in = workDir + "/mix.raw";
    const std::string out = workDir + "/post.raw";
    const std::string log = workDir + "/post.log";
    if (!WriteRawFloats(in, samples) ||
        !RunTool(Concat(Concat(Concat(Concat(kSox, kRawFloat), {in}), kRawFloat), Concat({out}, entry.post)), log) ||
        !ReadRawFloats(out, samples) || samples.empty()) {
      error = "sox post effects failed (see " + log + ")";
      return false;
    }
  }
  RemoveOffset(samples);
  if (entry.loopSeconds > 0) {
    if (!MakeSeamlessLoop(samples, entry.loopSeconds)) {
      error = "loop crossfade longer than half the sound";
      return false;
    }
  } else if (!entry.exactLoop) {
    TrimSilence(samples);
    FadeEnds(samples);
  }
  if (entry.kind.empty()) Normalise(samples, entry.peakDb);
  else NormaliseLoudness(samples, entry.targetLufs, entry.peakDb);
  return true;
}

}  // namespace soundgen
