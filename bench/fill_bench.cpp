// FillPoly on 5,000 random triangles in 640 x 480 x 16, and on 5,000 small ones (each
// inside a 16 x 16 box somewhere on the screen), beside cairo on the same triangles when
// the build found it: an image surface of one byte a pixel, antialiasing off.
//
// Ours always outlines what it fills: "fill" is FillPoly with the one-pixel line, "thick"
// with the 3-pixel one the triangle show uses. cairo's "fill" is cairo_fill alone, its
// "thick" a fill and a 3-pixel stroke of the same path. One iteration draws all 5,000;
// the counter "items" lets the table show one triangle.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "bench/whole_run.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"

#ifdef VGADEMO_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

using namespace platform;
using namespace platform::graph;

constexpr int kTriangles = 5000;
constexpr int kWidth = 640, kHeight = 480;

using Triangle = std::array<PointType, 3>;

// Anywhere on the screen (`box` 0), or inside a `box` x `box` square placed anywhere.
const std::vector<Triangle>& triangles(int box) {
  static std::vector<Triangle> sets[2];
  std::vector<Triangle>& set = sets[box ? 1 : 0];
  if (set.empty()) {
    std::mt19937 gen(box ? 16 : 640);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    std::uniform_int_distribution<int> bx(0, kWidth - box), by(0, kHeight - box), in(0, box - 1);
    for (int i = 0; i < kTriangles; ++i) {
      Triangle t;
      if (box) {
        const int ox = bx(gen), oy = by(gen);
        for (PointType& p : t)
          p = {static_cast<int16_t>(ox + in(gen)), static_cast<int16_t>(oy + in(gen))};
      } else {
        for (PointType& p : t) p = {static_cast<int16_t>(x(gen)), static_cast<int16_t>(y(gen))};
      }
      set.push_back(t);
    }
  }
  return set;
}

void FillPoly_ours(benchmark::State& state) {
  reset(kit::headless_settings(kit::bundled_disk(), 1.0));
  int16_t driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");
  const auto& set = triangles(static_cast<int>(state.range(0)));
  SetColor(14);
  SetFillStyle(SolidFill, 4);
  if (state.range(1) == 3) SetLineStyle(SolidLn, 0, ThickWidth);
  for (auto _ : state)
    for (const Triangle& t : set) FillPoly(3, t.data());
  state.counters["items"] = kTriangles;
}

#ifdef VGADEMO_BENCH_CAIRO
void FillPoly_cairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_set_line_width(cr, 3);
  const bool stroke = state.range(1) == 3;
  const auto& set = triangles(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (const Triangle& t : set) {
      // Our pixel (x, y) is cairo's square from (x, y) to (x + 1, y + 1).
      cairo_move_to(cr, t[0].X + 0.5, t[0].Y + 0.5);
      cairo_line_to(cr, t[1].X + 0.5, t[1].Y + 0.5);
      cairo_line_to(cr, t[2].X + 0.5, t[2].Y + 0.5);
      cairo_close_path(cr);
      if (stroke) {
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
      } else {
        cairo_fill(cr);
      }
    }
    cairo_surface_flush(surface);
  }
  state.counters["items"] = kTriangles;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
#endif

const bool registered = [] {
  struct Case {
    const char* figure;
    int box, thickness;
  };
  for (const Case& c : {Case{"FillPolyRandom", 0, 1}, Case{"FillPolyRandomThick", 0, 3},
                        Case{"FillPolySmall", 16, 1}, Case{"FillPolySmallThick", 16, 3}}) {
    const std::string figure = c.figure;
    benchmark::RegisterBenchmark((figure + "/ours").c_str(), FillPoly_ours)
        ->Args({c.box, c.thickness})
        ->Unit(benchmark::kMicrosecond);
#ifdef VGADEMO_BENCH_CAIRO
    benchmark::RegisterBenchmark((figure + "/cairo").c_str(), FillPoly_cairo)
        ->Args({c.box, c.thickness})
        ->Unit(benchmark::kMicrosecond);
#endif
  }
  return true;
}();

}  // namespace
