// kickvox-loudness: BS.1770 figures for the measuring script (tools/measure_speech.py).
//   kickvox-loudness --wav REC.wav < intervals   one "startMs endMs" a line in, the loudness
//                                                 (LUFS, ungated, both channels) of each out
//   kickvox-loudness --files F.vgz ...            integrated loudness and true peak of game files
//   kickvox-loudness --peaks REC.wav             samples at full scale, sample and true peak,
//                                                 100 ms blocks whose samples pass -1 dBFS
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "game/audio/vgz_format.h"
#include "tools/soundgen/loudness.h"

namespace {

constexpr std::size_t kHeaderBytes = 44;  // the canonical header of the driver's and the game's waves

uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Mean square of the K-weighted channels, summed over channels, per 10 ms chunk.
bool ChunkPowers(const std::string& path, double& rate, std::vector<double>& chunks, std::size_t& chunkFrames) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[kHeaderBytes];
  if (!in.read(reinterpret_cast<char*>(h), kHeaderBytes) || std::memcmp(h + 8, "WAVE", 4) != 0) return false;
  const int channels = h[22] | (h[23] << 8);
  rate = Le32(h + 24);
  if ((h[34] | (h[35] << 8)) != 16 || channels < 1 || channels > 2) return false;
  chunkFrames = static_cast<std::size_t>(rate / 100);
  std::vector<soundgen::KWeighting> filters(static_cast<std::size_t>(channels), soundgen::KWeighting(rate));
  std::vector<int16_t> buffer(chunkFrames * static_cast<std::size_t>(channels));
  while (in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size() * 2))) {
    double sum = 0;
    for (std::size_t f = 0; f < chunkFrames; ++f)
      for (int c = 0; c < channels; ++c) {
        const double z = filters[static_cast<std::size_t>(c)].Step(buffer[f * channels + c] / 32768.0);
        sum += z * z;
      }
    chunks.push_back(sum);
  }
  return true;
}

int Intervals(const std::string& path) {
  double rate = 0;
  std::vector<double> chunks;
  std::size_t chunkFrames = 0;
  if (!ChunkPowers(path, rate, chunks, chunkFrames)) {
    std::cerr << "kickvox-loudness: cannot read " << path << "\n";
    return 1;
  }
  std::vector<double> prefix(chunks.size() + 1, 0.0);
  for (std::size_t i = 0; i < chunks.size(); ++i) prefix[i + 1] = prefix[i] + chunks[i];
  long long a = 0, b = 0;
  while (std::cin >> a >> b) {
    const auto from = static_cast<std::size_t>(std::max(0LL, a / 10));
    const auto to = std::min(chunks.size(), static_cast<std::size_t>(std::max(0LL, b / 10)));
    if (to <= from) {
      std::printf("nan\n");
      continue;
    }
    const double mean = (prefix[to] - prefix[from]) / static_cast<double>((to - from) * chunkFrames);
    std::printf("%.2f\n", soundgen::LufsOfMeanSquare(mean));
  }
  return 0;
}

// A whole rendered match: read in 100 ms blocks; the true peak (4x oversampling) is
// looked for only in blocks whose samples pass -12 dBFS (no overshoot between samples
// comes near 12 dB), elsewhere the samples' own peak stands for it.
int Peaks(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[kHeaderBytes];
  if (!in.read(reinterpret_cast<char*>(h), kHeaderBytes) || std::memcmp(h + 8, "WAVE", 4) != 0 ||
      (h[22] | (h[23] << 8)) != 2) {
    std::cerr << "kickvox-loudness: " << path << " is not a 16-bit stereo WAV\n";
    return 1;
  }
  const std::size_t blockFrames = Le32(h + 24) / 10;
  std::vector<int16_t> block(blockFrames * 2);
  constexpr int kGuard = 16;  // samples of the last block kept for the interpolator
  std::vector<float> channel[2];
  long long fullScale = 0, blocks = 0, hotBlocks = 0;
  double samplePeak = 0, truePeakDb = soundgen::kSilentLufs;
  long long truePeakBlock = 0;
  const double minusOne = 32768.0 * std::pow(10.0, -1.0 / 20.0), minusTwelve = 32768.0 * std::pow(10.0, -12.0 / 20.0);
  while (in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size() * 2))) {
    ++blocks;
    double peak = 0;
    for (int16_t v : block) {
      peak = std::max(peak, std::fabs(static_cast<double>(v)));
      fullScale += v == 32767 || v == -32768;
    }
    samplePeak = std::max(samplePeak, peak);
    hotBlocks += peak > minusOne;
    for (int c = 0; c < 2; ++c) {
      std::vector<float>& s = channel[c];
      if (s.size() > kGuard) s.erase(s.begin(), s.end() - kGuard);
      for (std::size_t f = 0; f < blockFrames; ++f) s.push_back(static_cast<float>(block[f * 2 + c] / 32768.0));
      if (peak <= minusTwelve) continue;
      const double tp = soundgen::TruePeakDb(s);
      if (tp > truePeakDb) truePeakBlock = blocks - 1;
      truePeakDb = std::max(truePeakDb, tp);
    }
  }
  if (samplePeak > 0) truePeakDb = std::max(truePeakDb, 20.0 * std::log10(samplePeak / 32768.0));
  std::printf(
      "full_scale_samples %lld\nsample_peak_dbfs %.2f\ntrue_peak_dbtp %.2f\ntrue_peak_at_ms %lld\n"
      "blocks %lld\nblocks_above_minus1 %lld\n",
      fullScale, samplePeak > 0 ? 20.0 * std::log10(samplePeak / 32768.0) : soundgen::kSilentLufs, truePeakDb,
      truePeakBlock * 100, blocks, hotBlocks);
  return 0;
}

int Files(int argc, char** argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kHeaderBytes) {
      std::printf("%s nan nan\n", argv[i]);
      continue;
    }
    const std::string name = argv[i];
    if (name.size() > 4 && name.substr(name.size() - 4) == ".vgz")
      vgz::ScrambleHeader(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    // 16-bit mono at 22050 Hz, as every game file is.
    std::vector<float> samples((bytes.size() - kHeaderBytes) / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      int16_t v;
      std::memcpy(&v, bytes.data() + kHeaderBytes + 2 * k, 2);
      samples[k] = static_cast<float>(v / 32768.0);
    }
    std::printf("%s %.2f %.2f\n", argv[i], soundgen::IntegratedLoudness(samples, 22050.0),
                soundgen::TruePeakDb(samples));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--wav") return Intervals(argv[2]);
  if (argc >= 2 && std::string(argv[1]) == "--files") return Files(argc, argv, 2);
  if (argc == 3 && std::string(argv[1]) == "--peaks") return Peaks(argv[2]);
  std::cerr << "usage: kickvox-loudness --wav REC.wav < intervals | --files FILE... | --peaks REC.wav\n";
  return 2;
}
