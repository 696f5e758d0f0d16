// FillPoly: a scanline fill, then the outline.
//
// Fill rule: a pixel is filled when its centre (x, y) lies inside the polygon by the
// even-odd rule or exactly on its boundary. For each screen row the edges that cross it
// are cut exactly (in rationals, no rounding), each edge counting for the rows from its
// upper end down to just above its lower end; the crossings sorted left to right pair off
// into spans [ceil(left), floor(right)]. The boundary points the pairs miss, the vertices
// at the lower ends of edges and horizontal edges, are added as spans of their own. Each
// row's spans are merged and written with one memset each.
//
// The polygon is closed (the last point joins the first). Degenerate polygons (all on
// one line, all one point) fill what of them lies on pixel centres and draw their outline.
// The outline is drawn after the fill, every edge, with the line colour, style and
// thickness.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace {

struct Crossing {
  int64_t num, den;  // x = num / den, den > 0
};

struct Span {
  int left, right;
};

int64_t floor_div(int64_t num, int64_t den) {
  const int64_t q = num / den;
  return (num % den != 0 && num < 0) ? q - 1 : q;
}

int64_t ceil_div(int64_t num, int64_t den) {
  return -floor_div(-num, den);
}

// Scratch space kept between calls, so a fill allocates only when it meets a bigger
// polygon than any before.
std::vector<Crossing> g_crossings;
std::vector<Span> g_spans;

int64_t fill_rows(detail::State& s, uint16_t count, const PointType* p, uint8_t colour) {
  int ymin = p[0].Y, ymax = p[0].Y;
  for (uint16_t i = 1; i < count; ++i) {
    ymin = std::min<int>(ymin, p[i].Y);
    ymax = std::max<int>(ymax, p[i].Y);
  }
  const int top = std::max(ymin, 0), bottom = std::min(ymax, s.height - 1);
  const int max_x = s.width - 1;
  int64_t filled = 0;
  for (int y = top; y <= bottom; ++y) {
    g_crossings.clear();
    g_spans.clear();
    for (uint16_t i = 0; i < count; ++i) {
      const PointType a = p[i], b = p[(i + 1) % count];
      if (a.Y == b.Y) {
        if (a.Y == y) g_spans.push_back({std::min<int>(a.X, b.X), std::max<int>(a.X, b.X)});
        continue;
      }
      const PointType upper = a.Y < b.Y ? a : b, lower = a.Y < b.Y ? b : a;
      if (y == lower.Y) {
        g_spans.push_back({lower.X, lower.X});
      } else if (y >= upper.Y && y < lower.Y) {
        const int64_t den = lower.Y - upper.Y;
        g_crossings.push_back(
            {int64_t{upper.X} * den + int64_t{y - upper.Y} * (lower.X - upper.X), den});
      }
    }
    std::sort(g_crossings.begin(), g_crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.num * r.den < r.num * l.den; });
    for (std::size_t k = 0; k + 1 < g_crossings.size(); k += 2) {
      const int64_t left = ceil_div(g_crossings[k].num, g_crossings[k].den);
      const int64_t right = floor_div(g_crossings[k + 1].num, g_crossings[k + 1].den);
      if (left <= right) g_spans.push_back({static_cast<int>(left), static_cast<int>(right)});
    }
    std::sort(g_spans.begin(), g_spans.end(),
              [](const Span& l, const Span& r) { return l.left < r.left; });
    uint8_t* row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
    for (std::size_t k = 0; k < g_spans.size();) {
      int left = g_spans[k].left, right = g_spans[k].right;
      for (++k; k < g_spans.size() && g_spans[k].left <= right + 1; ++k)
        right = std::max(right, g_spans[k].right);
      left = std::max(left, 0);
      right = std::min(right, max_x);
      if (left > right) continue;
      std::memset(row + left, colour, static_cast<std::size_t>(right - left + 1));
      filled += right - left + 1;
    }
  }
  return filled;
}

}  // namespace

void FillPoly(uint16_t count, const PointType* points) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->fill_poly(count, points);
  if (count == 0 || points == nullptr) return detail::charge();
  const uint8_t fill =
      s.fill_pattern == EmptyFill ? 0 : static_cast<uint8_t>(s.fill_colour & s.colour_mask);
  const int64_t filled = fill_rows(s, count, points, fill);
  const auto colour = static_cast<uint8_t>(s.colour & s.colour_mask);
  int64_t outlined = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const PointType a = points[i], b = points[(i + 1) % count];
    outlined += detail::draw_line(s, a.X, a.Y, b.X, b.Y, colour);
  }
  const core::Costs& c = core::costs();
  core::clock().charge(c.call + c.fill_pixel * filled + c.line_pixel * outlined);
}

}  // namespace platform::graph
