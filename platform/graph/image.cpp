// Screen-to-memory image copies.
//
// Buffer: X2 - X1 and Y2 - Y1 as two 16-bit words, low byte first, then the pixels row by
// row, one byte each. A rectangle given right to left or bottom to top has no pixels:
// its words are negative as 16-bit signed numbers, and PutImage draws nothing for it.
// Rows are copied with memcpy (with a mask pass when the mode has fewer than 256 colours,
// since the buffer is the program's and may hold any byte).
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace {

constexpr uint32_t kHeaderBytes = 4;

void put_word(uint8_t* at, int value) {
  const auto w = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(w & 0xFF);
  at[1] = static_cast<uint8_t>(w >> 8);
}

int get_signed_word(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

template <typename Op>
void combine(uint8_t* dst, const uint8_t* src, int n, uint8_t mask, Op op) {
  for (int i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(op(dst[i], src[i]) & mask);
}

}  // namespace

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  detail::graphics_on();
  detail::charge();
  const int64_t w = int64_t{x2} - x1 + 1, h = int64_t{y2} - y1 + 1;
  if (w <= 0 || h <= 0) return kHeaderBytes;
  const int64_t bytes = kHeaderBytes + w * h;
  return static_cast<uint32_t>(std::min<int64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->get_image(x1, y1, x2, y2);
  if (buffer == nullptr) return detail::charge();
  auto* out = static_cast<uint8_t*>(buffer);
  put_word(out, x2 - x1);
  put_word(out + 2, y2 - y1);
  out += kHeaderBytes;
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w <= 0 || h <= 0) return detail::charge();
  // The part of each row that lies on the screen; the rest reads 0.
  const int left = std::clamp<int>(x1, 0, s.width), right = std::clamp<int>(x2 + 1, 0, s.width);
  const int inside = std::max(right - left, 0);
  const int before = inside ? left - x1 : w, after = w - before - inside;
  const int top = std::clamp<int>(y1, 0, s.height), bottom = std::clamp<int>(y2 + 1, 0, s.height);
  const int rows = inside ? std::max(bottom - top, 0) : 0;
  const int rows_above = rows ? top - y1 : h;
  // Rows off the screen, then the rows on it (zero margins only where a row is cut),
  // then the rows below.
  std::memset(out, 0, static_cast<std::size_t>(rows_above) * w);
  out += static_cast<std::ptrdiff_t>(rows_above) * w;
  const uint8_t* in = s.pixels + static_cast<std::ptrdiff_t>(top) * s.width + left;
  if (w == s.width && inside == w) {
    // Whole screen rows are one run of bytes on the screen and in the buffer alike.
    std::memcpy(out, in, static_cast<std::size_t>(rows) * w);
    out += static_cast<std::ptrdiff_t>(rows) * w;
  } else {
    for (int r = 0; r < rows; ++r, out += w, in += s.width) {
      if (before) std::memset(out, 0, static_cast<std::size_t>(before));
      std::memcpy(out + before, in, static_cast<std::size_t>(inside));
      if (after) std::memset(out + before + inside, 0, static_cast<std::size_t>(after));
    }
  }
  std::memset(out, 0, static_cast<std::size_t>(h - rows_above - rows) * w);
  detail::charge(core::costs().image_pixel * int64_t{rows} * inside);
}

void PutImage(int16_t x, int16_t y, const void* buffer, uint16_t op) {
  detail::State& s = detail::state();
  if (!s.on) return;
  if (s.tracer) s.tracer->put_image(x, y, op);
  if (op > NotPut) s.result = grError;
  if (buffer == nullptr || op > NotPut) return detail::charge();
  const auto* in = static_cast<const uint8_t*>(buffer);
  const int dx = get_signed_word(in), dy = get_signed_word(in + 2);
  in += kHeaderBytes;
  if (dx < 0 || dy < 0 || x < 0 || y < 0 || x + dx > s.width - 1) return detail::charge();
  const int w = dx + 1;
  const int rows = std::min(dy + 1, s.height - y);
  const uint8_t mask = s.colour_mask;
  if (op == CopyPut && mask == 0xFF && w == s.width && rows > 0) {
    // Whole screen rows: one run of bytes, as in GetImage.
    std::memcpy(s.pixels + static_cast<std::ptrdiff_t>(y) * s.width, in,
                static_cast<std::size_t>(rows) * w);
    return detail::charge(core::costs().image_pixel * int64_t{rows} * w);
  }
  for (int r = 0; r < rows; ++r, in += w) {
    uint8_t* dst = s.pixels + static_cast<std::ptrdiff_t>(y + r) * s.width + x;
    switch (op) {
      case CopyPut:
        if (mask == 0xFF)
          std::memcpy(dst, in, static_cast<std::size_t>(w));
        else
          combine(dst, in, w, mask, [](uint8_t, uint8_t b) { return b; });
        break;
      case XorPut:
        combine(dst, in, w, mask, [](uint8_t a, uint8_t b) { return a ^ b; });
        break;
      case OrPut:
        combine(dst, in, w, mask, [](uint8_t a, uint8_t b) { return a | b; });
        break;
      case AndPut:
        combine(dst, in, w, mask, [](uint8_t a, uint8_t b) { return a & b; });
        break;
      case NotPut:
        combine(dst, in, w, mask, [](uint8_t, uint8_t b) { return ~b; });
        break;
    }
  }
  detail::charge(core::costs().image_pixel * int64_t{std::max(rows, 0)} * w);
}

}  // namespace platform::graph
