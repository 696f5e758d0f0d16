// Shared by the graphics library's tests: a headless machine with a drive C: of its own,
// starting graphics, and reading the screen back.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace graph_test {

using platform::core::AdapterKind;

// A machine with `kind` as its adapter; `bundled` puts the bundled driver files on its
// drive C: (the detected adapters' at the root, TRI256.BGI in \zq\bgi).
struct Machine : testkit::Machine {
  explicit Machine(AdapterKind kind = AdapterKind::vga, bool bundled = true)
      : testkit::Machine(
            bundled ? std::vector<std::string>{"VGA.BGI", "EGA.BGI", "CGA.BGI", "HERC.BGI", "zq"}
                    : std::vector<std::string>{},
            kind) {}
};

// 320 x 200 in 256 colours through the user driver, as the programs start it.
inline void start_tri256() {
  int16_t driver = platform::graph::InstallUserDriver("tri256", nullptr);
  int16_t mode = 1;
  platform::graph::InitGraph(driver, mode, "c:\\zq\\bgi");
  ASSERT_GE(driver, 0) << "tri256 did not start";
}

// The detected adapter's mode from the current directory.
inline void start_detected() {
  int16_t driver = platform::graph::Detect, mode = 0;
  platform::graph::InitGraph(driver, mode, "");
  ASSERT_GE(driver, 0) << "the detected driver did not start";
}

inline uint8_t pixel(int x, int y) {
  const auto& a = platform::vga::adapter();
  return a.pixels()[static_cast<size_t>(y) * a.width() + x];
}

// The top left w x h of the screen as text: '.' for 0, '#' for 1, '+' for 2, else '?'.
inline std::vector<std::string> map_of(int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint8_t p = pixel(x, y);
      row += p == 0 ? '.' : p == 1 ? '#' : p == 2 ? '+' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Table cases print as their names, not as bytes.
template <typename Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

inline constexpr const char* kNotInitialised = testkit::kNoGraphicsLine;

}  // namespace graph_test
