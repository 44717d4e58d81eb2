/*
 * Streams audio to disk while its final length is still unknown. Opening writes a header with a
 * length of zero, each write appends frames and counts their bytes, and closing returns to the
 * start to write the header again with the total.
 */
#include "tools/sim/wav_writer.h"

#include <array>

#include "platform/virtual/virtual_time.h"

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::array<uint8_t, 44> Header(uint32_t dataBytes) {
  std::array<uint8_t, 44> h{'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                            'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   2,   0};
  // This length leaves out the 8 bytes up to its own end: 400 bytes of data give 436 here and 400
  // at offset 40.
  Put32(&h[4], 36 + dataBytes);
  Put32(&h[24], platform::kRenderRate);
  Put32(&h[28], platform::kRenderRate * 4);
  h[32] = 4;
  h[34] = 16;
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  Put32(&h[40], dataBytes);
  return h;
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  dataBytes_ = 0;
  const auto h = Header(0);
  return std::fwrite(h.data(), 1, h.size(), file_) == h.size();
}

void WavWriter::Write(const int16_t* stereo, int frames) {
  if (!file_ || frames <= 0) return;
  // Samples are little-endian on every machine this runs on.
  const std::size_t n = std::fwrite(stereo, 4, static_cast<std::size_t>(frames), file_);
  // Counts only the whole frames that were written, at 4 bytes each.
  dataBytes_ += static_cast<uint32_t>(n * 4);
}

void WavWriter::Close() {
  if (!file_) return;
  const auto h = Header(dataBytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  std::fclose(file_);
  file_ = nullptr;
}
