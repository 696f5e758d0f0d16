// Lines and rectangles.
//
// A line is Bresenham's: both ends included, one pixel per step along the major axis (x
// when |dx| >= |dy|, else y), the minor coordinate rounded to the nearest pixel, halves
// away from the start. It is always walked from its left (mostly horizontal) or top
// (mostly vertical) end, so A to B sets the same pixels as B to A. Pixels off the screen
// are skipped, not moved: a cut line keeps the slope it had.
//
// Thick lines (thickness 3) are the same line drawn three times, moved by -1, 0 and +1
// across the major axis. Line styles repeat their 16-bit pattern along each copy from
// its walking start, the top bit first.
//
// Horizontal and vertical lines (the scroller's bars, every rectangle) skip the walk: the
// part on the screen is one span, set with one memset when the line is solid. They set
// the very pixels the walk would, and report the same count, so they cost the same. A
// walk with both ends on the screen checks no pixel against the edges.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace detail {

namespace {

// Whether the style's bit for the pixel `i` steps from the walking start is set.
bool pattern_bit(uint16_t pattern, int i) {
  return (pattern >> (15 - (i & 15))) & 1;
}

// The line from (x1, y) to (x2, y), walked from its left end.
int64_t row_span(State& s, int x1, int x2, int y, uint8_t colour) {
  if (static_cast<unsigned>(y) >= static_cast<unsigned>(s.height)) return 0;
  const int start = std::min(x1, x2);
  const int left = std::max(start, 0), right = std::min(std::max(x1, x2), s.width - 1);
  if (left > right) return 0;
  uint8_t* const row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
  const uint16_t pattern = s.line_pattern;
  if (pattern == 0xFFFF) {
    std::memset(row + left, colour, static_cast<std::size_t>(right - left + 1));
    return right - left + 1;
  }
  int64_t set = 0;
  for (int x = left; x <= right; ++x)
    if (pattern_bit(pattern, x - start)) {
      row[x] = colour;
      ++set;
    }
  return set;
}

// The line from (x, y1) to (x, y2), walked from its top end.
int64_t column_span(State& s, int x, int y1, int y2, uint8_t colour) {
  if (static_cast<unsigned>(x) >= static_cast<unsigned>(s.width)) return 0;
  const int start = std::min(y1, y2);
  const int top = std::max(start, 0), bottom = std::min(std::max(y1, y2), s.height - 1);
  if (top > bottom) return 0;
  const int w = s.width;
  uint8_t* p = s.pixels + static_cast<std::ptrdiff_t>(top) * w + x;
  const uint16_t pattern = s.line_pattern;
  int64_t set = 0;
  for (int y = top; y <= bottom; ++y, p += w)
    if (pattern == 0xFFFF || pattern_bit(pattern, y - start)) {
      *p = colour;
      ++set;
    }
  return set;
}

// The walk itself, for one major axis and with or without a style: the loop carries no
// choice that is the same at every pixel. From (a, b) to a_end along the major axis; err
// carries 2 * minor * step + major, and b moves each time it passes 2 * major.
template <bool kXMajor, bool kSolid, bool kInside>
int64_t walk_pixels(State& s, int a, int b, int a_end, int minor, int b_step, uint8_t colour) {
  const int w = s.width, h = s.height;
  uint8_t* const px = s.pixels;
  const uint16_t pattern = s.line_pattern;
  const int major = a_end - a;
  int64_t set = 0;
  int64_t err = major;
  const int64_t twice_major = 2 * int64_t{major}, twice_minor = 2 * int64_t{minor};
  for (int i = 0;; ++i, ++a) {
    const int x = kXMajor ? a : b, y = kXMajor ? b : a;
    if ((kInside || (static_cast<unsigned>(x) < static_cast<unsigned>(w) &&
                     static_cast<unsigned>(y) < static_cast<unsigned>(h))) &&
        (kSolid || pattern_bit(pattern, i))) {
      px[y * w + x] = colour;
      ++set;
    }
    if (a == a_end) break;
    err += twice_minor;
    if (err >= twice_major) {
      err -= twice_major;
      b += b_step;
    }
  }
  return set;
}

// Calls `f.template operator()<kFlags...>()` with each of `flags` made a template
// argument, so a walk's loop is compiled once for every mix of its choices.
template <bool... kFlags, typename F, typename... Flags>
auto with_flags(F&& f, bool first, Flags... rest) {
  if constexpr (sizeof...(rest) == 0) {
    return first ? f.template operator()<kFlags..., true>()
                 : f.template operator()<kFlags..., false>();
  } else {
    return first ? with_flags<kFlags..., true>(f, rest...)
                 : with_flags<kFlags..., false>(f, rest...);
  }
}

template <bool kSpans>
int64_t walk(State& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  if constexpr (kSpans) {
    if (y1 == y2) return row_span(s, x1, x2, y1, colour);
    if (x1 == x2) return column_span(s, x1, y1, y2, colour);
  }
  const bool solid = s.line_pattern == 0xFFFF;
  const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
  if (x_major ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int minor = std::abs(x_major ? y2 - y1 : x2 - x1);
  const int b_step = (x_major ? y2 - y1 : x2 - x1) < 0 ? -1 : 1;
  // Every pixel of the walk lies in the box of its two ends, so with both ends on the
  // screen no pixel needs the check (the general walk, for the tests, keeps it).
  const auto on_screen = [&s](int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(s.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(s.height);
  };
  const bool inside = kSpans && on_screen(x1, y1) && on_screen(x2, y2);
  const int a = x_major ? x1 : y1, b = x_major ? y1 : x1, a_end = x_major ? x2 : y2;
  return with_flags(
      [&]<bool kXMajor, bool kSolid, bool kInside>() {
        return walk_pixels<kXMajor, kSolid, kInside>(s, a, b, a_end, minor, b_step, colour);
      },
      x_major, solid, inside);
}

template <bool kSpans>
int64_t draw(State& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  if (s.thickness != ThickWidth) return walk<kSpans>(s, x1, y1, x2, y2, colour);
  const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
  const int ox = x_major ? 0 : 1, oy = x_major ? 1 : 0;
  int64_t set = 0;
  for (int k = -1; k <= 1; ++k)
    set += walk<kSpans>(s, x1 + k * ox, y1 + k * oy, x2 + k * ox, y2 + k * oy, colour);
  return set;
}

}  // namespace

int64_t draw_line(State& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  return draw<true>(s, x1, y1, x2, y2, colour);
}

int64_t draw_line_walked(State& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  return draw<false>(s, x1, y1, x2, y2, colour);
}

}  // namespace detail

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->line(x1, y1, x2, y2);
  const auto colour = static_cast<uint8_t>(s.colour & s.colour_mask);
  detail::charge(core::costs().line_pixel * detail::draw_line(s, x1, y1, x2, y2, colour));
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->rectangle(x1, y1, x2, y2);
  const auto colour = static_cast<uint8_t>(s.colour & s.colour_mask);
  int64_t set = detail::draw_line(s, x1, y1, x2, y1, colour);
  set += detail::draw_line(s, x2, y1, x2, y2, colour);
  set += detail::draw_line(s, x2, y2, x1, y2, colour);
  set += detail::draw_line(s, x1, y2, x1, y1, colour);
  detail::charge(core::costs().line_pixel * set);
}

}  // namespace platform::graph
