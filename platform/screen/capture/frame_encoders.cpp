// A Frame as ffmpeg takes it.
//
// mp4, webm: each frame is scaled nearest-neighbour to 1280 x 960, the 4:3 screen every
// mode fills, so one video can hold modes of any size. It is made here in the video's own
// form (4:2:0 BT.709, which ordinary players take), straight from the mode's colours, so
// ffmpeg only encodes it. (Left to ffmpeg, the scaling and the conversion take longer than
// the encoding.)
//
// mkv, the archive: each frame goes as a 24-bit BMP at the mode's own size, so every
// decoded frame is the screen byte for byte. It holds one size: should a later mode have
// another, the archive ends there, complete, and finish() says so, as a GIF does.
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/screen/capture/ffmpeg.h"
#include "platform/screen/capture/output_file.h"

namespace platform::screen::ffmpeg {

namespace {

// Each of `count` bytes `times` (2 or 4) over.
template <int times>
void widen(const uint8_t* in, int count, uint8_t* out) {
  using Word = std::conditional_t<times == 4, uint32_t, uint16_t>;
  constexpr Word kEvery = times == 4 ? 0x01010101u : 0x0101u;
  for (int i = 0; i < count; ++i) {
    const Word word = static_cast<Word>(in[i] * kEvery);
    std::memcpy(out + times * i, &word, sizeof word);
  }
}

}  // namespace

// Nearest neighbour, by pixel centres: output pixel x shows source pixel
// floor((x + 1/2) * w / 1280), and likewise down. The frame is made in the video's own
// form, 4:2:0 BT.709 in studio range, from the colours of the mode, so ffmpeg has
// nothing to convert: each chroma sample is the mean of the 2 x 2 pixels it covers.
void YuvEncoder::make(const Frame& p, std::vector<uint8_t>& frame) {
  if (p.width != columns_for_ || p.height != rows_for_) {
    columns_for_ = p.width;
    rows_for_ = p.height;
    source_column_.resize(kWidth);
    source_row_.resize(kHeight);
    for (int x = 0; x < kWidth; ++x) source_column_[x] = (2 * x + 1) * p.width / (2 * kWidth);
    for (int y = 0; y < kHeight; ++y) source_row_[y] = (2 * y + 1) * p.height / (2 * kHeight);
  }
  const uint8_t mask = static_cast<uint8_t>(p.colours >= 256 ? 255 : p.colours - 1);
  std::array<uint8_t, 256> luma;
  std::array<uint16_t, 256> cb, cr;
  for (int i = 0; i < 256; ++i) {
    const double r = p.rgb[i].red / 255.0, g = p.rgb[i].green / 255.0, b = p.rgb[i].blue / 255.0;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    luma[i] = static_cast<uint8_t>(std::lround(16 + 219 * y));
    cb[i] = static_cast<uint16_t>(std::lround(128 + 224 * (b - y) / 1.8556));
    cr[i] = static_cast<uint16_t>(std::lround(128 + 224 * (r - y) / 1.5748));
  }
  frame.resize(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
  uint8_t* y_plane = frame.data();
  uint8_t* cb_plane = y_plane + kWidth * kHeight;
  uint8_t* cr_plane = cb_plane + kWidth * kHeight / 4;
  const auto source = [&](int y) {
    return p.pixels + static_cast<size_t>(source_row_[y]) * p.width;
  };
  // A mode whose width divides 1280 repeats each pixel `repeat` times across.
  const int repeat = kWidth % p.width == 0 ? kWidth / p.width : 0;
  // Rows repeat four or five times over: each is made once and copied.
  luma_row_.resize(static_cast<size_t>(p.width));
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* out = y_plane + static_cast<size_t>(y) * kWidth;
    if (y > 0 && source_row_[y] == source_row_[y - 1]) {
      std::memcpy(out, out - kWidth, kWidth);
      continue;
    }
    const uint8_t* row = source(y);
    for (int x = 0; x < p.width; ++x) luma_row_[x] = luma[row[x] & mask];
    if (repeat == 4)
      widen<4>(luma_row_.data(), p.width, out);
    else if (repeat == 2)
      widen<2>(luma_row_.data(), p.width, out);
    else
      for (int x = 0; x < kWidth; ++x) out[x] = luma_row_[source_column_[x]];
  }
  constexpr int kChromaWidth = kWidth / 2;
  cb_sum_.resize(static_cast<size_t>(p.width));
  cr_sum_.resize(static_cast<size_t>(p.width));
  chroma_row_.resize(2 * static_cast<size_t>(p.width));
  for (int cy = 0; cy < kHeight / 2; ++cy) {
    uint8_t* out_cb = cb_plane + static_cast<size_t>(cy) * kChromaWidth;
    uint8_t* out_cr = cr_plane + static_cast<size_t>(cy) * kChromaWidth;
    if (cy > 0 && source_row_[2 * cy] == source_row_[2 * cy - 2] &&
        source_row_[2 * cy + 1] == source_row_[2 * cy - 1]) {
      std::memcpy(out_cb, out_cb - kChromaWidth, kChromaWidth);
      std::memcpy(out_cr, out_cr - kChromaWidth, kChromaWidth);
      continue;
    }
    const uint8_t* top = source(2 * cy);
    const uint8_t* bottom = source(2 * cy + 1);
    for (int x = 0; x < p.width; ++x) {
      const uint8_t a = top[x] & mask, b = bottom[x] & mask;
      cb_sum_[x] = static_cast<uint16_t>(cb[a] + cb[b]);
      cr_sum_[x] = static_cast<uint16_t>(cr[a] + cr[b]);
    }
    if (repeat == 4 || repeat == 2) {
      // Both columns of a chroma sample show one source pixel: (2 * sum + 2) / 4.
      for (int x = 0; x < p.width; ++x) {
        chroma_row_[x] = static_cast<uint8_t>((cb_sum_[x] + 1) / 2);
        chroma_row_[p.width + x] = static_cast<uint8_t>((cr_sum_[x] + 1) / 2);
      }
      if (repeat == 4) {
        widen<2>(chroma_row_.data(), p.width, out_cb);
        widen<2>(chroma_row_.data() + p.width, p.width, out_cr);
      } else {
        std::memcpy(out_cb, chroma_row_.data(), kChromaWidth);
        std::memcpy(out_cr, chroma_row_.data() + p.width, kChromaWidth);
      }
      continue;
    }
    for (int cx = 0; cx < kChromaWidth; ++cx) {
      const int x0 = source_column_[2 * cx], x1 = source_column_[2 * cx + 1];
      out_cb[cx] = static_cast<uint8_t>((cb_sum_[x0] + cb_sum_[x1] + 2) / 4);
      out_cr[cx] = static_cast<uint8_t>((cr_sum_[x0] + cr_sum_[x1] + 2) / 4);
    }
  }
}

// The frame as a 24-bit BMP, top row first, in the mode's 8-bit colours: x264 takes its
// rows as they are. False when the archive has ended at a change of size.
bool BmpEncoder::make(const Frame& p, std::vector<uint8_t>& frame) {
  if (!size_change_.empty()) return false;
  if (started_ && (p.width != width_ || p.height != height_)) {
    size_change_ = "the screen changed from " + std::to_string(width_) + " x " +
                   std::to_string(height_) + " to " + std::to_string(p.width) + " x " +
                   std::to_string(p.height) + " and an .mkv holds one size: " + shown(path_) +
                   " ends at the change";
    return false;
  }
  started_ = true;
  width_ = p.width;
  height_ = p.height;
  constexpr size_t kHeader = 14 + 40;
  const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) / 4 * 4;  // rows end on 4 bytes
  const size_t size = kHeader + stride * p.height;
  frame.assign(size, 0);
  uint8_t* at = frame.data();
  const auto put = [&at](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
  };
  *at++ = 'B';
  *at++ = 'M';
  put(static_cast<uint32_t>(size), 4);
  put(0, 4);
  put(kHeader, 4);
  put(40, 4);  // the information header
  put(static_cast<uint32_t>(p.width), 4);
  put(static_cast<uint32_t>(-p.height), 4);  // negative: top-down
  put(1, 2);                                 // planes
  put(24, 2);                                // bits per pixel
  put(0, 4);                                 // no compression
  put(static_cast<uint32_t>(stride * p.height), 4);
  for (int i = 0; i < 4; ++i) put(0, 4);  // resolution, palette: none
  const uint8_t mask = static_cast<uint8_t>(p.colours >= 256 ? 255 : p.colours - 1);
  // Each colour as four bytes, blue, green, red and a spare that the next pixel's store
  // overwrites: one store a pixel, the row's last one stored in three.
  std::array<uint32_t, 256> bgr;
  for (int i = 0; i < 256; ++i) {
    const uint8_t bytes[4] = {p.rgb[i].blue, p.rgb[i].green, p.rgb[i].red, 0};
    std::memcpy(&bgr[i], bytes, 4);
  }
  for (int y = 0; y < p.height; ++y, at += stride) {
    const uint8_t* row = p.pixels + static_cast<size_t>(y) * p.width;
    const int last = p.width - 1;
    for (int x = 0; x < last; ++x) std::memcpy(at + 3 * x, &bgr[row[x] & mask], 4);
    std::memcpy(at + 3 * last, &bgr[row[last] & mask], 3);
  }
  return true;
}

}  // namespace platform::screen::ffmpeg
