/*
 * Measures how loud a buffer of samples is and how high it peaks. IntegratedLoudness filters the
 * samples through KWeighting, averages their squares over overlapping blocks and gates those
 * averages twice, and LufsOfMeanSquare turns the result into decibels. TruePeakDb works on the
 * unfiltered samples instead.
 */
#include "tools/soundgen/loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

KWeighting::KWeighting(double fs) {
  // The two filters of BS.1770 from their analog prototypes, so any sample rate works.
  {
    const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    // The tangent corrects the corner frequency for the bilinear transform, so f0 must lie below
    // half the sample rate.
    const double k = std::tan(std::numbers::pi * f0 / fs);
    const double vh = std::pow(10.0, gain / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    b0_ = (vh + vb * k / q + k * k) / a0;
    b1_ = 2.0 * (k * k - vh) / a0;
    b2_ = (vh - vb * k / q + k * k) / a0;
    a1_ = 2.0 * (k * k - 1.0) / a0;
    a2_ = (1.0 - k / q + k * k) / a0;
  }
  {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / fs);
    const double a0 = 1.0 + k / q + k * k;
    // The taps 1, -2, 1 add up to zero, so a constant offset in the input does not count as
    // loudness.
    hb0_ = 1.0;
    hb1_ = -2.0;
    hb2_ = 1.0;
    ha1_ = 2.0 * (k * k - 1.0) / a0;
    ha2_ = (1.0 - k / q + k * k) / a0;
  }
}

double KWeighting::Step(double x) {
  // Transposed direct form II, one biquad after the other.
  const double y = b0_ * x + s1_;
  // Reads the old s2_, so it must come before the line that replaces it.
  s1_ = b1_ * x - a1_ * y + s2_;
  s2_ = b2_ * x - a2_ * y;
  const double z = hb0_ * y + h1_;
  h1_ = hb1_ * y - ha1_ * z + h2_;
  h2_ = hb2_ * y - ha2_ * z;
  return z;
}

double LufsOfMeanSquare(double meanSquare) {
  // A mean square of 1 gives -0.691; zero is caught first because its logarithm is minus infinity.
  return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : kSilentLufs;
}

double IntegratedLoudness(const std::vector<float>& samples, double fs) {
  if (samples.empty()) return kSilentLufs;
  KWeighting k(fs);
  std::vector<double> squares(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double z = k.Step(samples[i]);
    squares[i] = z * z;
  }
  const auto block = static_cast<std::size_t>(0.4 * fs);
  // Blocks overlap by three quarters: at 48000 Hz a block is 19200 samples and a hop 4800.
  const std::size_t hop = block / 4;
  if (samples.size() < block) {
    double sum = 0;
    for (double s : squares) sum += s;
    return LufsOfMeanSquare(sum / static_cast<double>(squares.size()));
  }
  std::vector<double> blocks;
  double sum = 0;
  for (std::size_t i = 0; i < block; ++i) sum += squares[i];
  for (std::size_t start = 0;; start += hop) {
    blocks.push_back(sum / static_cast<double>(block));
    // Stops before a block that would run past the end, so a tail shorter than one hop is not
    // measured.
    if (start + hop + block > squares.size()) break;
    // The sum slides: the hop that leaves the block is taken off and the one that enters is added.
    for (std::size_t i = start; i < start + hop; ++i) sum -= squares[i];
    for (std::size_t i = start + block; i < start + block + hop; ++i) sum += squares[i];
  }
  const auto gatedMean = [&](double gateLufs) {
    double total = 0;
    std::size_t n = 0;
    for (double b : blocks)
      if (LufsOfMeanSquare(b) > gateLufs) {
        total += b;
        n += 1;
      }
    return n ? total / static_cast<double>(n) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return kSilentLufs;
  // The first mean sets the second gate: -20 LUFS keeps the blocks above -30.
  return LufsOfMeanSquare(gatedMean(LufsOfMeanSquare(absolute) - 10.0));
}

double TruePeakDb(const std::vector<float>& s) {
  // 4x oversampling with a windowed-sinc interpolator (16 taps a phase).
  constexpr int kPhases = 4, kTaps = 16;
  constexpr int kHalfTaps = kTaps / 2;  // taps on each side of the point
  double peak = 0;
  for (float v : s) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  double h[kPhases][kTaps];
  // Phase 0 is the samples themselves, already counted above, and its sinc would divide 0 by 0 at
  // t = 7.
  for (int p = 1; p < kPhases; ++p)
    for (int t = 0; t < kTaps; ++t) {
      // Distance from the tap to the point between samples: for p = 1 it runs from -7.25 to 7.75,
      // inside the window's zeros at -8 and 8.
      const double x = (t - kHalfTaps + 1) - static_cast<double>(p) / kPhases;
      const double sinc = std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double w = 0.5 + 0.5 * std::cos(std::numbers::pi * x / kHalfTaps);
      h[p][t] = sinc * w;
    }
  const auto n = static_cast<std::ptrdiff_t>(s.size());
  for (std::ptrdiff_t i = 0; i < n; ++i)
    for (int p = 1; p < kPhases; ++p) {
      double y = 0;
      for (int t = 0; t < kTaps; ++t) {
        const std::ptrdiff_t j = i + t - kHalfTaps + 1;
        // Taps beyond either end count as silence.
        if (j >= 0 && j < n) y += h[p][t] * s[static_cast<std::size_t>(j)];
      }
      peak = std::max(peak, std::fabs(y));
    }
  return peak > 0 ? 20.0 * std::log10(peak) : kSilentLufs;
}

}  // namespace soundgen
