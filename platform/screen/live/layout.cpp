/*
 * Works out where the emulated picture goes in a window and draws it there in software.
 * base_size() corrects a mode's size for its pixel aspect, and the rectangle functions fit that
 * base into the room, either at a whole factor or as large as it goes. place_picture() chooses
 * between the two, and draw_picture() takes the resulting rectangle and fills the rest with black.
 * The drawing keeps its column map in a static cache between calls; the layout functions hold no
 * state.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/screen/live/layout.h"

namespace platform::screen::window {

namespace {

// The source column of each window column for one picture rectangle: the rectangle
// rarely changes, and drawing the picture needs them at every refresh.
struct LayoutColumns {
  std::vector<int> columns;
  // No real width is -1, so the first drawing always fills the columns.
  int for_width = -1, for_source = -1;
};

}  // namespace

Size base_size(int width, int height, vga::PixelAspect aspect) {
  if (width <= 0 || height <= 0 || aspect.x <= 0 || aspect.y <= 0) return {};
  // Rounded: every mode's aspect makes this exact, but a stray one must not shrink.
  const int64_t h = (static_cast<int64_t>(height) * aspect.y * 2 + aspect.x) / (2 * aspect.x);
  return {width, static_cast<int>(std::max<int64_t>(h, 1))};
}

Size first_window_size(Size base, Size usable) {
  if (base.width <= 0 || base.height <= 0) return {};
  if (usable.width > 0 && usable.height > 0 &&
      (base.width > usable.width || base.height > usable.height)) {
    const Rect r = fill_rect(base, usable);
    return {r.width, r.height};
  }
  // With 1920 x 1080 usable and a base of 320 x 240, the factors are 1344 / 320 = 4 and 756 / 240
  // = 3, so the window is 960 x 720. An unknown (zero) usable size ends at 1x.
  const int k = std::max(
      1, std::min(usable.width * 7 / 10 / base.width, usable.height * 7 / 10 / base.height));
  return {base.width * k, base.height * k};
}

Rect fill_rect(Size base, Size window) {
  if (base.width <= 0 || base.height <= 0 || window.width <= 0 || window.height <= 0) return {};
  int w = 0, h = 0;
  // Cross-multiplying compares the two scales without rounding, in 64 bits so that the products
  // cannot overflow. In 1366 x 768 a 4:3 base is limited by the height: 1024 x 768, at x 171.
  if (static_cast<int64_t>(window.width) * base.height <=
      static_cast<int64_t>(window.height) * base.width) {
    w = window.width;
    h = std::max(1,
                 static_cast<int>(static_cast<int64_t>(window.width) * base.height / base.width));
  } else {
    h = window.height;
    w = std::max(1,
                 static_cast<int>(static_cast<int64_t>(window.height) * base.width / base.height));
  }
  return {(window.width - w) / 2, (window.height - h) / 2, w, h};
}

Rect picture_rect(Size base, Size window) {
  if (base.width <= 0 || base.height <= 0 || window.width <= 0 || window.height <= 0) return {};
  const int k = std::min(window.width / base.width, window.height / base.height);
  if (k < 1) return fill_rect(base, window);
  const int w = base.width * k, h = base.height * k;
  return {(window.width - w) / 2, (window.height - h) / 2, w, h};
}

Placement place_picture(Size base, Size room, core::Scale rule) {
  const Rect whole = picture_rect(base, room), fill = fill_rect(base, room);
  if (fill.width <= 0) return {};
  // picture_rect() falls back to the fill rectangle below 1x, so a result smaller than base means
  // that there is no whole factor.
  const bool has_whole = whole.width >= base.width && whole.height >= base.height;
  switch (rule) {
    case core::Scale::nearest:
      return {whole, false};
    case core::Scale::sharp:
      return {fill, true};
    // A 320 x 240 base in 1366 x 768 has widths of 960 (whole) and 1024 (fill): 9600 >= 9216, so
    // the whole factor wins. In 800 x 600 they are 640 and 800, and 6400 < 7200 picks the smooth
    // fill.
    case core::Scale::automatic:
      break;
  }
  // Compared on the width: both rectangles have base's proportions.
  if (has_whole && static_cast<int64_t>(whole.width) * 10 >= static_cast<int64_t>(fill.width) * 9)
    return {whole, false};
  return {fill, true};
}

Size sharp_prescale(Size source, Size shown, int max_side) {
  const auto factor = [max_side](int from, int to, int per_pixel) {
    if (from <= 0 || to <= 0) return 1;
    const int wanted = (per_pixel * to + from - 1) / from;  // ceil(per_pixel * to / from)
    // max_side / from is 0 when the source is already larger than max_side; the inner max keeps
    // the clamp's upper bound at 1 or more.
    return std::clamp(wanted, 1, std::max(1, max_side / from));
  };
  const auto factors = [&](int per_pixel) {
    return Size{factor(source.width, shown.width, per_pixel),
                factor(source.height, shown.height, per_pixel)};
  };
  // For 320 x 200 shown at 2880 x 2160, twice the scale gives factors of 18 and 22, a texture of
  // about 25 million pixels. That passes the limit, so 9 and 11 are used instead.
  const Size fine = factors(2);
  const int64_t pixels =
      static_cast<int64_t>(source.width) * fine.width * source.height * fine.height;
  return pixels <= kSharpMaxPixels ? fine : factors(1);
}

namespace {
// The source pixel under the centre of window pixel `i`, `shown` window pixels showing
// `source` ones: sampling at the centre keeps every source row of a 1.37x scale on
// screen, where sampling at the top edge would drop some.
int source_of(int i, int source, int shown) {
  // Four source pixels over six window pixels give 0, 1, 1, 2, 3, 3. For i below shown the result
  // stays below source, so callers need no clamp.
  return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * source /
                          (2 * static_cast<int64_t>(shown)));
}
}  // namespace

void draw_picture(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
                  uint32_t black, Rect rect, uint32_t* dest, Size size, int pitch) {
  const auto row_of = [&](int y) { return dest + static_cast<std::ptrdiff_t>(y) * pitch; };
  const bool picture = frame.graphics && frame.pixels && frame.width > 0 && frame.height > 0 &&
                       rect.width > 0 && rect.height > 0;
  if (!picture) {
    for (int y = 0; y < size.height; ++y) std::fill_n(row_of(y), size.width, black);
    return;
  }
  // Checked before any row is written, because the fills and copies below trust rect to lie inside
  // size.
  if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > size.width ||
      rect.y + rect.height > size.height)
    throw std::logic_error("picture rectangle outside the window");

  for (int y = 0; y < rect.y; ++y) std::fill_n(row_of(y), size.width, black);
  for (int y = rect.y + rect.height; y < size.height; ++y)
    std::fill_n(row_of(y), size.width, black);

  static LayoutColumns cache;
  std::vector<int>& columns = cache.columns;
  // The map depends on these two widths alone, so a change of height or position keeps it.
  if (cache.for_width != rect.width || cache.for_source != frame.width) {
    columns.resize(static_cast<size_t>(rect.width));
    for (int x = 0; x < rect.width; ++x)
      columns[static_cast<size_t>(x)] = source_of(x, frame.width, rect.width);
    cache.for_width = rect.width;
    cache.for_source = frame.width;
  }

  const uint32_t* previous = nullptr;
  int previous_source_row = -1;
  for (int y = 0; y < rect.height; ++y) {
    uint32_t* row = row_of(rect.y + y);
    std::fill_n(row, rect.x, black);
    std::fill_n(row + rect.x + rect.width, size.width - rect.x - rect.width, black);
    uint32_t* out = row + rect.x;
    const int source_row = source_of(y, frame.height, rect.height);
    // Source rows never decrease down the picture, so equal ones are neighbours and the finished
    // row above can be copied. The first row never matches -1, so previous is set before it is
    // used.
    if (source_row == previous_source_row) {
      std::memcpy(out, previous, sizeof(uint32_t) * static_cast<size_t>(rect.width));
    } else {
      const uint8_t* src = frame.pixels + static_cast<std::ptrdiff_t>(source_row) * frame.width;
      for (int x = 0; x < rect.width; ++x) out[x] = colours[src[columns[static_cast<size_t>(x)]]];
      previous_source_row = source_row;
    }
    previous = out;
  }
}

}  // namespace platform::screen::window
