#pragma once
// Loudness as ITU-R BS.1770 measures it (K-weighting, 400 ms blocks, gating), and the
// true peak by 4x oversampling: what the generator normalises to and what the
// measuring tool reports.
#include <cstddef>
#include <vector>

namespace soundgen {

inline constexpr double kSilentLufs = -200.0;  // what silence measures

// K-weighting filter state for one channel at one sample rate.
class KWeighting {
 public:
  explicit KWeighting(double sampleRate);
  [[nodiscard]] double Step(double x);

 private:
  double b0_, b1_, b2_, a1_, a2_;       // the high shelf
  double hb0_, hb1_, hb2_, ha1_, ha2_;  // the high pass
  double s1_ = 0, s2_ = 0, h1_ = 0, h2_ = 0;
};

// Integrated loudness (LUFS) of one channel: absolute gate at -70 LUFS, relative gate
// 10 LU below. Shorter than one block: the ungated loudness of what there is.
[[nodiscard]] double IntegratedLoudness(const std::vector<float>& samples, double sampleRate);
// Ungated loudness of the sum of mean squares of K-weighted channels (LUFS); kSilentLufs for silence.
[[nodiscard]] double LufsOfMeanSquare(double meanSquare);
// The true peak in dBTP: the largest of the samples and their 4x interpolation.
[[nodiscard]] double TruePeakDb(const std::vector<float>& samples);

}  // namespace soundgen
