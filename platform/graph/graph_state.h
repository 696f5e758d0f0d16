// The library's one state object and the helpers every operation shares. Internal to
// platform/graph: the programs see only graph.h.
//
// While graphics are on, `pixels`, `width` and `height` describe the adapter's mode in
// force (the adapter's buffer never moves, so the pointer stays good); drawing writes
// straight into it. Colours are kept as the program gave them and masked with
// `colour_mask` when drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/graph/graph.h"

namespace platform::graph::detail {

struct UserDriver {
  std::string name;  // in capitals, as the file is named
  DetectHook hook = nullptr;
};

inline constexpr std::size_t kMaxUserDrivers = 10;

// The parts of a polygon fill (polygon_fill.cpp).
struct Crossing {
  int64_t num, den;  // x = num / den, den > 0
};

struct Span {
  int left, right;
};

// An edge that is not horizontal, walked down its rows: its crossing with row y is
// x + frac / den exactly (0 <= frac < den), stepped on by step + step_frac / den a row.
struct Edge {
  int upper_y, lower_y, lower_x;
  int x, frac, den;
  int step, step_frac;
};

// An edge's crossing with one row, x + frac / den.
struct Cut {
  int x, frac, den;
};

// A horizontal edge: its row and its ends.
struct Flat {
  int y, left, right;
};

// FillPoly's scratch space, kept between calls, so a fill allocates only when it meets a bigger
// polygon than any before.
struct FillScratch {
  std::vector<Crossing> crossings;
  std::vector<Span> spans;
  std::vector<Edge> edges;
  std::vector<Cut> cuts;
  std::vector<Flat> flats;
  std::vector<int> events;  // the rows holding a vertex, top to bottom
};

struct State {
  bool on = false;
  bool plain = false;  // on, and no tracer watching: PutPixel's one test
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  uint8_t colour_mask = 0;
  uint16_t colours = 0;

  // GetMaxX / GetMaxY of the last mode that was on (0 before any).
  int16_t last_max_x = 0, last_max_y = 0;
  int16_t result = grOk;

  uint16_t colour = 0;
  uint16_t fill_pattern = SolidFill, fill_colour = 0;
  uint16_t line_pattern = 0xFFFF, thickness = NormWidth;
  int16_t x = 0, y = 0;

  // The DOS directory the driver file was found in ("" for the current directory), where
  // font files are looked for first.
  std::string driver_dir;

  std::vector<UserDriver> user_drivers;
  Tracer* tracer = nullptr;

  // The core's clock, looked up once at InitGraph so PutPixel pays no call to reach it
  // (it never moves); it keeps PutPixel's price, which the speed keys change.
  core::Clock* clock = nullptr;

  // Last: nothing on a hot path reads it but the fill.
  FillScratch fill_scratch;
};

// The layer's one state, reached as every layer reaches its own. PutPixel reads it on
// every call, so it is no object made on first use (whose guard would cost PutPixel its
// register-free path) but one of constant initialisation, ready before any code runs.
// clang 14 (the fuzzers', and the browser's with its libc++) cannot constant-initialise a
// std::string or std::vector; there the object is still made before main, only unchecked.
#if defined(__clang__)
#define VGADEMO_GRAPH_CONSTINIT
#else
#define VGADEMO_GRAPH_CONSTINIT constinit
#endif
extern VGADEMO_GRAPH_CONSTINIT State state_object;
inline State& state() {
  return state_object;
}

// The error line and exit code 1. Every operation that needs graphics calls it first.
[[noreturn]] void not_initialised();

inline State& graphics_on() {
  State& s = state();
  if (!s.on) [[unlikely]]
    not_initialised();
  return s;
}

// The one clock charge of an operation: the call, plus `work` (its pixels at their
// price). Every operation but PutPixel, which keeps its price at hand, charges here.
inline void charge(core::Nanos work = 0) {
  core::clock().charge(core::costs().call + work);
}

// Sets the pixels of the line from (x1, y1) to (x2, y2) in `colour` (already masked) with
// the line style and thickness in force, cut at the screen's edges. Returns the number of
// pixels set. Shared by Line, Rectangle and FillPoly's outline.
int64_t draw_line(State& s, int x1, int y1, int x2, int y2, uint8_t colour);
// The same line through the general walk alone, without the spans horizontal and vertical
// lines take: what draw_line must match pixel for pixel and in its count. For tests.
int64_t draw_line_walked(State& s, int x1, int y1, int x2, int y2, uint8_t colour);

// Fills the polygon of `count` points (count >= 1) in `colour` (already masked) by
// FillPoly's rule, cut at the screen's edges; returns the pixels set. FillPoly's fill.
int64_t fill_polygon(State& s, uint16_t count, const PointType* points, uint8_t colour);
// The same fill with every crossing divided out anew at each row: what fill_polygon must
// match pixel for pixel and in its count. For tests.
int64_t fill_polygon_exact(State& s, uint16_t count, const PointType* points, uint8_t colour);

}  // namespace platform::graph::detail
