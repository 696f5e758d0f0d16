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
// Each edge's crossing is carried down from row to row as a whole part and a remainder,
// exact as a division would be; rows holding no vertex take their one span straight from
// the two edges that cross them when two do. fill_polygon_exact divides anew at every
// row, for tests.
//
// The polygon is closed (the last point joins the first). Degenerate polygons (all on
// one line, all one point) fill what of them lies on pixel centres and draw their outline.
// The outline is drawn after the fill, every edge, with the line colour, style and
// thickness.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace {

using detail::Crossing;
using detail::Cut;
using detail::Edge;
using detail::Flat;
using detail::Span;
using Scratch = detail::FillScratch;

int64_t floor_div(int64_t num, int64_t den) {
  const int64_t q = num / den;
  return (num % den != 0 && num < 0) ? q - 1 : q;
}

int64_t ceil_div(int64_t num, int64_t den) {
  return -floor_div(-num, den);
}

bool span_less(const Span& l, const Span& r) {
  return l.left < r.left;
}

bool cut_less(const Cut& l, const Cut& r) {
  if (l.x != r.x) return l.x < r.x;
  return int64_t{l.frac} * r.den < int64_t{r.frac} * l.den;
}

// Sorts the few items of a row: insertion for the usual handful, std::sort past that.
template <typename T, typename Less>
void sort_small(T* v, std::size_t n, Less less) {
  if (n > 16) return std::sort(v, v + n, less);
  for (std::size_t i = 1; i < n; ++i) {
    const T item = v[i];
    std::size_t j = i;
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

// The screen rows the polygon's points span, top > bottom when none.
struct Rows {
  int top, bottom;
};

Rows rows_on_screen(const detail::State& s, uint16_t count, const PointType* p) {
  int ymin = p[0].Y, ymax = p[0].Y;
  for (uint16_t i = 1; i < count; ++i) {
    ymin = std::min<int>(ymin, p[i].Y);
    ymax = std::max<int>(ymax, p[i].Y);
  }
  return {std::max(ymin, 0), std::min(ymax, s.height - 1)};
}

// Merges the row's spans (sorted by left end) and writes them.
int64_t write_spans(detail::State& s, int y, const Span* spans, std::size_t n, uint8_t colour) {
  uint8_t* row = s.pixels + static_cast<std::ptrdiff_t>(y) * s.width;
  const int max_x = s.width - 1;
  int64_t filled = 0;
  for (std::size_t k = 0; k < n;) {
    int left = spans[k].left, right = spans[k].right;
    for (++k; k < n && spans[k].left <= right + 1; ++k) right = std::max(right, spans[k].right);
    left = std::max(left, 0);
    right = std::min(right, max_x);
    if (left > right) continue;
    std::memset(row + left, colour, static_cast<std::size_t>(right - left + 1));
    filled += right - left + 1;
  }
  return filled;
}

// On to the edge's crossing with the next row. Without a branch: the carry goes either
// way at random on most slopes.
inline void step(Edge& e) {
  e.frac += e.step_frac;
  const int carry = e.frac >= e.den;
  e.x += e.step + carry;
  e.frac -= e.den & -carry;
}

// The edge from a to b (not horizontal), its crossing set at the first row of it on the
// screen: its upper end unless that is above `top`.
Edge edge_between(PointType a, PointType b, int top) {
  const PointType upper = a.Y < b.Y ? a : b, lower = a.Y < b.Y ? b : a;
  Edge e{};
  e.upper_y = upper.Y;
  e.lower_y = lower.Y;
  e.lower_x = lower.X;
  e.den = lower.Y - upper.Y;
  const int dx = lower.X - upper.X;
  // 32-bit divisions: both fit, and a small polygon's cost is mostly these.
  e.step = dx / e.den - (dx % e.den < 0);
  e.step_frac = dx - e.step * e.den;
  const int first = std::max(e.upper_y, top);
  if (first == e.upper_y) {
    e.x = upper.X;
    e.frac = 0;
  } else {
    const int64_t num = int64_t{upper.X} * e.den + int64_t{first - upper.Y} * dx;
    const int64_t whole = floor_div(num, e.den);
    e.x = static_cast<int>(whole);
    e.frac = static_cast<int>(num - whole * e.den);
  }
  return e;
}

// The polygon's edges and flat edges, the rows holding its vertices, and room for the
// most a row can hold: a cut per edge, a point per edge's lower end, a span per flat
// edge, a span per pair of cuts.
void build_edges(Scratch& g, uint16_t count, const PointType* p, int top) {
  g.edges.clear();
  g.flats.clear();
  for (uint16_t i = 0; i < count; ++i) {
    const PointType a = p[i], b = p[(i + 1) % count];
    if (a.Y == b.Y)
      g.flats.push_back({a.Y, std::min<int>(a.X, b.X), std::max<int>(a.X, b.X)});
    else
      g.edges.push_back(edge_between(a, b, top));
  }
  g.cuts.resize(g.edges.size());
  g.spans.resize(g.edges.size() + g.flats.size() + g.edges.size() / 2);
  g.events.resize(count);
  for (uint16_t i = 0; i < count; ++i) g.events[i] = p[i].Y;
  sort_small(g.events.data(), g.events.size(), std::less<int>());
  g.events.erase(std::unique(g.events.begin(), g.events.end()), g.events.end());
}

// A row with whatever crosses it: the cuts of the edges that cross it paired off left
// to right, the lower ends of edges and the flat edges on it added as spans of their own.
int64_t general_row(detail::State& s, Scratch& g, int y, uint8_t colour) {
  Cut* const cuts = g.cuts.data();
  Span* const spans = g.spans.data();
  std::size_t n_cuts = 0, n_spans = 0;
  for (Edge& e : g.edges) {
    if (y == e.lower_y) {
      spans[n_spans++] = {e.lower_x, e.lower_x};
    } else if (y >= e.upper_y && y < e.lower_y) {
      cuts[n_cuts++] = {e.x, e.frac, e.den};
      step(e);
    }
  }
  for (const Flat& f : g.flats)
    if (f.y == y) spans[n_spans++] = {f.left, f.right};
  sort_small(cuts, n_cuts, cut_less);
  for (std::size_t k = 0; k + 1 < n_cuts; k += 2) {
    const int left = cuts[k].x + (cuts[k].frac != 0);
    const int right = cuts[k + 1].x;
    if (left <= right) spans[n_spans++] = {left, right};
  }
  sort_small(spans, n_spans, span_less);
  return write_spans(s, y, spans, n_spans, colour);
}

// Rows `first` to `last` between two edges alone: no vertex on them, so each row is the
// one span between the two crossings.
int64_t pair_rows(detail::State& s, Edge& a, Edge& b, int first, int last, uint8_t colour) {
  const int max_x = s.width - 1;
  uint8_t* row = s.pixels + static_cast<std::ptrdiff_t>(first) * s.width;
  int64_t filled = 0;
  for (int y = first; y <= last; ++y, row += s.width) {
    const Cut ca{a.x, a.frac, a.den}, cb{b.x, b.frac, b.den};
    step(a);
    step(b);
    const bool b_first = cut_less(cb, ca);
    const Cut& lo = b_first ? cb : ca;
    const Cut& hi = b_first ? ca : cb;
    const int left = std::max(lo.x + (lo.frac != 0), 0), right = std::min(hi.x, max_x);
    if (left > right) continue;
    std::memset(row + left, colour, static_cast<std::size_t>(right - left + 1));
    filled += right - left + 1;
  }
  return filled;
}

// Rows `first` to `last`, which hold no vertex and no flat edge and keep the same edges:
// when those are two (any triangle, any convex polygon) each row's span comes straight
// from the pair, else each row takes the general step.
int64_t rows_between_vertices(detail::State& s, Scratch& g, int first, int last, uint8_t colour) {
  Edge* pair[2];
  int crossing = 0;
  for (Edge& e : g.edges) {
    if (e.upper_y >= first || first >= e.lower_y) continue;
    if (crossing < 2) pair[crossing] = &e;
    ++crossing;
  }
  if (crossing == 2) return pair_rows(s, *pair[0], *pair[1], first, last, colour);
  int64_t filled = 0;
  for (int y = first; y <= last; ++y) filled += general_row(s, g, y, colour);
  return filled;
}

}  // namespace

namespace detail {

// Each edge's crossing at every row, recomputed there in rationals: the rule at its
// plainest, which fill_polygon must match pixel for pixel.
int64_t fill_polygon_exact(State& s, uint16_t count, const PointType* p, uint8_t colour) {
  const Rows rows = rows_on_screen(s, count, p);
  std::vector<Crossing>& crossings = s.fill_scratch.crossings;
  std::vector<Span>& spans = s.fill_scratch.spans;
  int64_t filled = 0;
  for (int y = rows.top; y <= rows.bottom; ++y) {
    crossings.clear();
    spans.clear();
    for (uint16_t i = 0; i < count; ++i) {
      const PointType a = p[i], b = p[(i + 1) % count];
      if (a.Y == b.Y) {
        if (a.Y == y) spans.push_back({std::min<int>(a.X, b.X), std::max<int>(a.X, b.X)});
        continue;
      }
      const PointType upper = a.Y < b.Y ? a : b, lower = a.Y < b.Y ? b : a;
      if (y == lower.Y) {
        spans.push_back({lower.X, lower.X});
      } else if (y >= upper.Y && y < lower.Y) {
        const int64_t den = lower.Y - upper.Y;
        crossings.push_back(
            {int64_t{upper.X} * den + int64_t{y - upper.Y} * (lower.X - upper.X), den});
      }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& l, const Crossing& r) { return l.num * r.den < r.num * l.den; });
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int64_t left = ceil_div(crossings[k].num, crossings[k].den);
      const int64_t right = floor_div(crossings[k + 1].num, crossings[k + 1].den);
      if (left <= right) spans.push_back({static_cast<int>(left), static_cast<int>(right)});
    }
    std::sort(spans.begin(), spans.end(), span_less);
    filled += write_spans(s, y, spans.data(), spans.size(), colour);
  }
  return filled;
}

// The same rule as fill_polygon_exact, each edge's crossing carried from row to row with
// its remainder instead of divided anew. Rows holding a vertex take the general step;
// the runs of rows between them are filled by rows_between_vertices.
int64_t fill_polygon(State& s, uint16_t count, const PointType* p, uint8_t colour) {
  const Rows rows = rows_on_screen(s, count, p);
  if (rows.top > rows.bottom) return 0;
  Scratch& g = s.fill_scratch;
  build_edges(g, count, p, rows.top);
  int64_t filled = 0;
  int y = rows.top;
  for (const int event : g.events) {
    if (y > rows.bottom) break;
    if (y < event) {
      const int last = std::min(event - 1, rows.bottom);
      filled += rows_between_vertices(s, g, y, last, colour);
      y = last + 1;
    }
    if (y == event && y <= rows.bottom) {
      filled += general_row(s, g, y, colour);
      ++y;
    }
  }
  return filled;
}

}  // namespace detail

void FillPoly(uint16_t count, const PointType* points) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->fill_poly(count, points);
  if (count == 0 || points == nullptr) return detail::charge();
  const uint8_t fill =
      s.fill_pattern == EmptyFill ? 0 : static_cast<uint8_t>(s.fill_colour & s.colour_mask);
  const int64_t filled = detail::fill_polygon(s, count, points, fill);
  const auto colour = static_cast<uint8_t>(s.colour & s.colour_mask);
  int64_t outlined = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const PointType a = points[i], b = points[(i + 1) % count];
    outlined += detail::draw_line(s, a.X, a.Y, b.X, b.Y, colour);
  }
  detail::charge(core::costs().fill_pixel * filled + core::costs().line_pixel * outlined);
}

}  // namespace platform::graph
