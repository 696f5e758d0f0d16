// The picture drawn on the CPU at its shown size: sharp's smooth step and the crt look.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/screen/live/layout.h"

namespace platform::screen::window {

namespace {

// For one output pixel along an axis: the source pixel it starts in, the one it ends in,
// and the share (of 256) of it that the second covers; 0 where it lies in one.
struct Tap {
  int from = 0, to = 0, weight = 0;
};

std::vector<Tap> taps_for(int source, int shown) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(shown, 0)));
  for (int i = 0; i < shown; ++i) {
    // Output pixel i covers [i, i + 1) * source / shown of the source, in 1/shown units.
    const int64_t start = static_cast<int64_t>(i) * source, end = start + source;
    const int from = static_cast<int>(start / shown), to = static_cast<int>((end - 1) / shown);
    const int64_t past = end - static_cast<int64_t>(to) * shown;  // the part in `to`
    taps[static_cast<size_t>(i)] = {from, to,
                                    to == from ? 0 : static_cast<int>((past * 256 + source / 2) / source)};
  }
  return taps;
}

// The taps of one axis, kept while the sizes stay.
struct Taps {
  std::vector<Tap> taps;
  int source = -1, shown = -1;
  const std::vector<Tap>& get(int s, int n) {
    if (s != source || n != shown) taps = taps_for(s, n), source = s, shown = n;
    return taps;
  }
};

// x and y byte by byte, y's share w of 256.
inline uint32_t blend(uint32_t x, uint32_t y, int w) {
  const uint32_t a = static_cast<uint32_t>(256 - w), b = static_cast<uint32_t>(w);
  const uint32_t even = (((x & 0x00ff00ffu) * a + (y & 0x00ff00ffu) * b) >> 8) & 0x00ff00ffu;
  const uint32_t odd = (((x >> 8) & 0x00ff00ffu) * a + ((y >> 8) & 0x00ff00ffu) * b) & 0xff00ff00u;
  return even | odd;
}

// Source rows scaled across, the last two asked for: rows are asked for in order, each
// once or twice.
class ScaledRows {
 public:
  const uint32_t* row(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
                      const std::vector<Tap>& columns, int y) {
    for (int i = 0; i < 2; ++i)
      if (key_[i] == y) return lines_[i].data();
    const int i = key_[0] < key_[1] ? 0 : 1;
    std::vector<uint32_t>& out = lines_[i];
    out.resize(columns.size());
    const uint8_t* src = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width;
    for (size_t x = 0; x < columns.size(); ++x) {
      const Tap& t = columns[x];
      const uint32_t c = colours[src[t.from]];
      out[x] = t.weight ? blend(c, colours[src[t.to]], t.weight) : c;
    }
    key_[i] = y;
    return out.data();
  }
  void reset() { key_[0] = key_[1] = -1; }

 private:
  std::vector<uint32_t> lines_[2];
  int key_[2] = {-1, -1};
};

bool has_picture(const vga::FrameView& frame, Size size) {
  return frame.graphics && frame.pixels && frame.width > 0 && frame.height > 0 && size.width > 0 &&
         size.height > 0;
}

void fill(uint32_t* dest, Size size, int pitch, uint32_t value) {
  for (int y = 0; y < size.height; ++y)
    std::fill_n(dest + static_cast<std::ptrdiff_t>(y) * pitch, size.width, value);
}

// The crt's beam and mask. A line's beam across it (p from -1/2 to 1/2 of the line
// spacing) is exp(-(p / h)^4), h from kDarkBeam for black to kBrightBeam for full level.
constexpr double kDarkBeam = 0.28, kBrightBeam = 0.66;
constexpr double kMaskDim = 0.9;  // a channel in another channel's stripe
constexpr int kSubRows = 4;        // samples of the beam in each output row

double beam(double p, int level) {
  const double h = kDarkBeam + (kBrightBeam - kDarkBeam) * level / 255.0;
  const double q = p / h;
  return std::exp(-(q * q) * (q * q));
}

// What the gaps and the mask take from a level, given back: the beam's mean over a line.
double lift(int level) {
  constexpr int kSteps = 64;
  double sum = 0;
  for (int i = 0; i < kSteps; ++i) sum += beam((i + 0.5) / kSteps - 0.5, level);
  return 1.0 / (sum / kSteps * (1 + 2 * kMaskDim) / 3);
}

// For each output row: the source row it shows, and each level as shown there, in the
// channel's own stripe and in the others'.
struct CrtRows {
  struct Row {
    int source = 0;
    std::array<uint8_t, 256> own{}, other{};
  };
  std::vector<Row> rows;
  int lines = -1, height = -1, shown = -1;

  const std::vector<Row>& get(int source_height, int shown_height) {
    const int scan = crt_scan_lines(source_height);
    if (scan == lines && source_height == height && shown_height == shown) return rows;
    lines = scan, height = source_height, shown = shown_height;
    const int per_row = scan / source_height;
    std::array<double, 256> lifted{};
    for (int v = 0; v < 256; ++v) lifted[v] = v * lift(v);
    rows.assign(static_cast<size_t>(shown_height), {});
    for (int y = 0; y < shown_height; ++y) {
      Row& r = rows[static_cast<size_t>(y)];
      const double centre = (y + 0.5) * scan / shown_height;
      r.source = std::min(source_height - 1, static_cast<int>(centre) / per_row);
      for (int v = 0; v < 256; ++v) {
        double sum = 0;
        for (int k = 0; k < kSubRows; ++k) {
          const double s = (y + (k + 0.5) / kSubRows) * scan / shown_height;
          sum += beam(s - std::floor(s) - 0.5, v);
        }
        const double shown_level = lifted[v] * sum / kSubRows;
        // The mask after the beam's saturation, so it shows in white too.
        const double beam_level = std::min(255.0, shown_level);
        r.own[v] = static_cast<uint8_t>(std::round(beam_level));
        r.other[v] = static_cast<uint8_t>(std::round(beam_level * kMaskDim));
      }
    }
    return rows;
  }
};

}  // namespace

void draw_sharp(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
                PixelFormat format, Size size, uint32_t* dest, int pitch) {
  if (!has_picture(frame, size)) return fill(dest, size, pitch, format.opaque);
  static Taps across, down;
  static ScaledRows scaled;
  const std::vector<Tap>& columns = across.get(frame.width, size.width);
  const std::vector<Tap>& rows = down.get(frame.height, size.height);
  scaled.reset();
  const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(size.width);
  for (int y = 0; y < size.height; ++y) {
    uint32_t* out = dest + static_cast<std::ptrdiff_t>(y) * pitch;
    const Tap& t = rows[static_cast<size_t>(y)];
    const uint32_t* a = scaled.row(frame, colours, columns, t.from);
    if (!t.weight) {
      std::memcpy(out, a, bytes);
      continue;
    }
    const uint32_t* b = scaled.row(frame, colours, columns, t.to);  // `a` stays kept
    for (int x = 0; x < size.width; ++x) out[x] = blend(a[x], b[x], t.weight);
  }
}

void draw_crt(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
              PixelFormat format, Size size, uint32_t* dest, int pitch) {
  if (!has_picture(frame, size)) return fill(dest, size, pitch, format.opaque);
  static Taps across;
  static ScaledRows scaled;
  static CrtRows crt;
  const std::vector<Tap>& columns = across.get(frame.width, size.width);
  const auto& rows = crt.get(frame.height, size.height);
  scaled.reset();
  for (int y = 0; y < size.height; ++y) {
    uint32_t* out = dest + static_cast<std::ptrdiff_t>(y) * pitch;
    const CrtRows::Row& r = rows[static_cast<size_t>(y)];
    const uint32_t* line = scaled.row(frame, colours, columns, r.source);
    // The stripes red, green, blue from the left edge, one column each.
    for (int x = 0; x < size.width; ++x) {
      const uint32_t c = line[x];
      const int stripe = x % 3;
      const uint8_t red = (stripe == 0 ? r.own : r.other)[(c >> format.red) & 0xff];
      const uint8_t green = (stripe == 1 ? r.own : r.other)[(c >> format.green) & 0xff];
      const uint8_t blue = (stripe == 2 ? r.own : r.other)[(c >> format.blue) & 0xff];
      out[x] = pack(format, red, green, blue);
    }
  }
}

}  // namespace platform::screen::window
