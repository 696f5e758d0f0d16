// Shared by the triangle show's tests: a drive C: holding the VGA driver, the platform
// reset onto it with the console captured, and a recorder of the drawing calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/core.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "tests/testkit/testkit.h"
#include "triangles/subdivision.h"
#include "triangles/triangles.h"

namespace triangles_test {

using namespace ::triangles;

using Point = std::pair<int, int>;
using Points = std::vector<Point>;

inline platform::graph::PointType P(int x, int y) {
  return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// What the library was asked to do, in order: 'c' SetColor, 's' SetFillStyle (colour in
// `value`, pattern in `count`), 'f' FillPoly (corners in `points`).
struct Call {
  char kind;
  int count;
  int value;
  Points points;
};

class Recorder : public platform::graph::Tracer {
 public:
  void fill_poly(uint16_t count, const platform::graph::PointType* points) override {
    Call c{'f', count, 0, {}};
    for (int i = 0; i < count; ++i) c.points.emplace_back(points[i].X, points[i].Y);
    calls.push_back(std::move(c));
  }
  void set_color(uint16_t colour) override { calls.push_back({'c', 0, colour, {}}); }
  void set_fill_style(uint16_t pattern, uint16_t colour) override {
    calls.push_back({'s', pattern, colour, {}});
  }
  // The corners of every FillPoly, in order.
  std::vector<Points> fills() const {
    std::vector<Points> out;
    for (const auto& c : calls)
      if (c.kind == 'f') out.push_back(c.points);
    return out;
  }
  std::vector<Call> calls;
};

// Records while it lives.
struct Recording {
  Recording() { platform::graph::set_tracer(&recorder); }
  ~Recording() { platform::graph::set_tracer(nullptr); }
  Recorder recorder;
};

// A VGA with its driver on C:, the console captured with `input`.
struct Machine : testkit::Machine {
  explicit Machine(const std::string& input = "")
      : testkit::Machine({"VGA.BGI"}, platform::core::AdapterKind::vga, input) {}
};

using Pattern = void (*)(platform::graph::PointType, platform::graph::PointType,
                         platform::graph::PointType, int16_t);

// The fills `pattern` makes for (a, b, c) at `depth`; graphics must be on.
inline std::vector<Points> fills_of(Pattern pattern, platform::graph::PointType a,
                                    platform::graph::PointType b, platform::graph::PointType c,
                                    int depth) {
  Recording r;
  pattern(a, b, c, static_cast<int16_t>(depth));
  return r.recorder.fills();
}

}  // namespace triangles_test
