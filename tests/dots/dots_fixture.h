// Shared by the dots tests: a drive C: holding the driver file the adapter needs, the
// platform reset onto it, the console captured, and a look at the adapter's pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "dots/dots.h"
#include "platform/core/core.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace dots_test {

using namespace ::dots;

struct Machine : testkit::Machine {
  explicit Machine(platform::core::AdapterKind kind = platform::core::AdapterKind::vga,
                   const std::string& driver_file = "VGA.BGI")
      : testkit::Machine({driver_file}, kind) {}
};

inline uint8_t pixel(int x, int y) {
  const auto& a = platform::vga::adapter();
  return a.pixels()[static_cast<size_t>(y) * a.width() + x];
}

struct Box {
  int left, top, right, bottom;
};
inline constexpr Box kVgaBox{10, 10, 628, 468};

// The colour the striped border around `box` puts at (x, y), 0 beyond its outermost
// line, -1 strictly inside the box where the dots are.
inline int border_colour(const Box& box, int x, int y) {
  const int k = std::max({box.left - x, x - box.right, box.top - y, y - box.bottom});
  if (k < 0) return -1;
  if (k > 9) return 0;
  return k % 4 <= 1 ? 1 : 2;
}

}  // namespace dots_test
