/*
 * Reads each manifest entry's sound back from disk, measures it and prints one table row, then a
 * summary. MeasureFile takes the header apart at fixed offsets and turns the 16-bit samples into
 * levels, and ReportSounds judges those figures and counts faults. A nonzero fault count becomes
 * return value 1.
 */
#include "tools/soundgen/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "game/audio/vgz_format.h"
#include "tools/soundgen/loudness.h"

namespace soundgen {
namespace {

// The floor of 1e-9 keeps log10 away from zero: digital silence gives -180 dB, the same value
// Measure's level fields start with.
double Db(double linear) { return 20.0 * std::log10(std::max(linear, 1e-9)); }

// Early returns in MeasureFile can leave some fields filled in, so the figures count only when ok
// is true.
struct Measure {
  bool ok = false;
  int channels = 0;
  int rate = 0;
  double seconds = 0;
  double peakDb = -180;
  double rmsDb = -180;
  double lufs = -180;  // BS.1770 integrated loudness
  double truePeakDb = -180;
  int clipped = 0;       // samples at full scale
  double wrapRatio = 0;  // loop point jump / the sound's 99.9th-percentile step
};

Measure MeasureFile(const std::string& path, bool scrambled) {
  Measure m;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() <= vgz::kHeaderBytes) return m;
  // The same call that scrambles the header in MakeWaveImage restores it here, so it must run
  // before the header is read.
  if (scrambled) vgz::ScrambleHeader(b.data(), b.size());
  if (std::memcmp(b.data(), "RIFF", 4) != 0 || b[34] != 16) return m;
  m.channels = b[22];
  // Little-endian, low three bytes only: 22050 is stored as 34, 86, 0, and 34 + 86 * 256 = 22050.
  m.rate = b[24] | b[25] << 8 | b[26] << 16;
  const std::size_t n = (b.size() - vgz::kHeaderBytes) / 2;
  std::vector<int16_t> s(n);
  std::memcpy(s.data(), b.data() + vgz::kHeaderBytes, n * 2);
  double sum = 0;
  int peak = 0;
  std::vector<int> steps;
  for (std::size_t i = 0; i < n; ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    sum += static_cast<double>(s[i]) * s[i];
    if (s[i] >= 32767 || s[i] <= -32768) ++m.clipped;
    if (i > 0) steps.push_back(std::abs(s[i] - s[i - 1]));
  }
  if (n < 2) return m;
  // Needs at least one step, hence the n < 2 return above. With 22049 steps the index is 22026,
  // leaving 22 steps at or above the chosen one.
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
  // At least 1, so a constant signal doesn't divide by zero below.
  const int p999 = std::max(1, steps[steps.size() * 999 / 1000]);
  // A first sample of 100 and a last of -200 with p999 at 400 give 300 / 400 = 0.75, under the
  // limit of 1.0 in ReportSounds.
  m.wrapRatio = std::abs(s.front() - s.back()) / static_cast<double>(p999);
  m.seconds = static_cast<double>(n) / m.channels / std::max(1, m.rate);
  m.peakDb = Db(peak / 32768.0);
  m.rmsDb = Db(std::sqrt(sum / static_cast<double>(n)) / 32768.0);
  std::vector<float> f(n);
  for (std::size_t i = 0; i < n; ++i) f[i] = static_cast<float>(s[i] / 32768.0);
  m.lufs = IntegratedLoudness(f, m.rate);
  m.truePeakDb = TruePeakDb(f);
  m.ok = true;
  return m;
}

bool IsWave(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0; }

}  // namespace

int ReportSounds(const Manifest& manifest, const std::string& gameDir) {
  int faults = 0;
  double totalSeconds = 0, loudest = -180, worstWrap = 0;
  std::size_t loops = 0;
  std::printf("%-36s %-6s %7s %4s %7s %7s %7s %5s %6s\n", "file", "kind", "seconds", "ch", "LUFS", "dBTP", "rms dB",
              "clip", "wrap");
  for (const Entry& e : manifest.entries) {
    std::string path = gameDir + "/" + e.name;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Only the three plain waves end in ".wav"; every ".vgz" is scrambled.
    const Measure m = MeasureFile(path, !IsWave(e.name));
    // Loops come either from the crossfade or from an entry marked exact; one-shots show "-" and
    // are not judged on wrap.
    const bool loop = e.loopSeconds > 0 || e.exactLoop;
    if (!m.ok) {
      std::printf("%-36s unreadable\n", e.name.c_str());
      ++faults;
      continue;
    }
    std::printf("%-36s %-6s %7.2f %4d %7.1f %7.1f %7.1f %5d %6s\n", e.name.c_str(),
                e.kind.empty() ? "-" : e.kind.c_str(), m.seconds, m.channels, m.lufs, m.truePeakDb, m.rmsDb, m.clipped,
                loop ? (std::to_string(m.wrapRatio).substr(0, 5)).c_str() : "-");
    totalSeconds += m.seconds;
    loudest = std::max(loudest, m.peakDb);
    // Clipping and a bad loop point count separately, so one file can add two faults.
    if (m.clipped > 0) ++faults;
    if (loop) {
      ++loops;
      worstWrap = std::max(worstWrap, m.wrapRatio);
      // A jump larger than the sound's own sharpest steps would be heard as a click.
      if (m.wrapRatio > 1.0) ++faults;
    }
  }
  std::printf(
      "%zu files, %.0f seconds, loudest peak %.1f dBFS, %zu loops (worst loop-point jump "
      "%.2f of the sharpest 0.1%% of steps), %d faults\n",
      manifest.entries.size(), totalSeconds, loudest, loops, worstWrap, faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace soundgen
