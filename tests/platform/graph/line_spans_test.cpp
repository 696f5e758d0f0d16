// Horizontal and vertical lines take spans instead of the general walk. They must set the
// very pixels the walk sets, in the same colour, and report the same count (which is
// what the cost model charges), wherever the line lies, however it is cut, in every
// style and thickness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/graph/graph_state.h"
#include "tests/platform/graph/graph_fixture.h"

namespace {

using namespace platform::graph;
using graph_test::Machine;
using graph_test::PrintTo;
using platform::core::AdapterKind;

struct Screen {
  const char* name;
  AdapterKind kind;
};

// Both paths draw into screens of their own, with guard bytes around them, over the same
// busy background. After each line the band it may touch (its row or column and the two
// beside it, for a thick line) is compared and put back, so at the end both screens must
// be the background again: a stray write anywhere shows there.
class Canvas {
 public:
  explicit Canvas(detail::State& s)
      : s_(s),
        w_(s.width),
        h_(s.height),
        background_(bytes()),
        walked_(background_),
        spans_(background_),
        saved_(s.pixels) {}
  ~Canvas() { s_.pixels = saved_; }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Draws the line both ways; empty when they agree, else what differs.
  std::string row(int x1, int x2, int y, uint8_t colour) {
    std::string what = draw(x1, y, x2, y, colour);
    for (int r = std::max(y - 1, 0); r <= std::min(y + 1, h_ - 1); ++r)
      for (int x = 0; x < w_; ++x) settle(x, r, what);
    return what;
  }
  std::string column(int x, int y1, int y2, uint8_t colour) {
    std::string what = draw(x, y1, x, y2, colour);
    for (int c = std::max(x - 1, 0); c <= std::min(x + 1, w_ - 1); ++c)
      for (int y = 0; y < h_; ++y) settle(c, y, what);
    return what;
  }

  // Empty when both screens, guards included, are the background again.
  std::string untouched() const {
    for (std::size_t i = 0; i < background_.size(); ++i)
      if (walked_[i] != background_[i] || spans_[i] != background_[i]) {
        const long at = static_cast<long>(i) - kGuard;
        return "written outside the lines' bands at byte " + std::to_string(at) + " (" +
               std::to_string(at % w_) + ", " + std::to_string(at / w_) + ")";
      }
    return {};
  }

 private:
  static constexpr int kGuard = 4096;

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b(static_cast<std::size_t>(w_) * h_ + 2 * kGuard);
    for (std::size_t i = 0; i < b.size(); ++i)
      b[i] = static_cast<uint8_t>((i * 37 + i / 251) & 0x7F);
    return b;
  }

  std::string draw(int x1, int y1, int x2, int y2, uint8_t colour) {
    told_ = false;
    s_.pixels = walked_.data() + kGuard;
    const int64_t walked = detail::draw_line_walked(s_, x1, y1, x2, y2, colour);
    s_.pixels = spans_.data() + kGuard;
    const int64_t spans = detail::draw_line(s_, x1, y1, x2, y2, colour);
    s_.pixels = saved_;
    if (walked == spans) return {};
    return "counted " + std::to_string(spans) + ", not " + std::to_string(walked) + "; ";
  }

  // Tells a pixel that differs (the first only), and puts the background back under it.
  void settle(int x, int y, std::string& what) {
    const std::size_t at = kGuard + static_cast<std::size_t>(y) * w_ + x;
    if (walked_[at] != spans_[at] && !told_) [[unlikely]] {
      told_ = true;
      what += "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
              std::to_string(spans_[at]) + ", not " + std::to_string(walked_[at]) + "; ";
    }
    walked_[at] = spans_[at] = background_[at];
  }

  detail::State& s_;
  int w_, h_;
  std::vector<uint8_t> background_, walked_, spans_;
  uint8_t* saved_;
  bool told_ = false;
};

class LineSpans : public testing::TestWithParam<Screen> {};

TEST_P(LineSpans, SetWhatTheWalkSetsAndCountTheSame) {
  Machine m(GetParam().kind);
  if (GetParam().kind == AdapterKind::vga)
    graph_test::start_tri256();
  else
    graph_test::start_detected();
  detail::State& s = detail::state();
  const int w = s.width, h = s.height;
  // Along the line: ends off each side, on each edge, inside; then a few lines that run
  // out to the ends of the 16-bit range (few, since the walk steps through all of them).
  const auto along = [](int n) {
    std::vector<std::pair<int, int>> ends;
    for (const int a : {-40, -3, -1, 0, 2, n / 2 + 1, n - 2, n - 1, n, n + 4, n + 40})
      for (const int b : {-40, -3, -1, 0, 2, n / 2 + 1, n - 2, n - 1, n, n + 4, n + 40})
        ends.emplace_back(a, b);
    for (const auto& far : {std::pair{-32768, 32767}, {-32768, 2}, {n - 2, 32767}})
      ends.push_back(far);
    return ends;
  };
  // Across it: rows (or columns) a thick line's copies push on or off the screen.
  const auto across = [](int n) {
    return std::vector<int>{-32768, -2, -1, 0, 1, n / 2 - 1, n - 2, n - 1, n, n + 1, 32767};
  };
  struct Style {
    uint16_t style, pattern, thickness;
  };
  const Style styles[] = {{SolidLn, 0, NormWidth},
                          {SolidLn, 0, ThickWidth},
                          {4, 0xC801, NormWidth},
                          {4, 0xC801, ThickWidth},
                          {4, 0x0000, ThickWidth}};
  const auto colour = static_cast<uint8_t>(0xA5 & s.colour_mask);
  Canvas canvas(s);
  int failures = 0;
  const auto tell = [&](const std::string& what, int x1, int y1, int x2, int y2) {
    if (!what.empty() && failures++ < 5)
      ADD_FAILURE() << "line (" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ") pattern "
                    << s.line_pattern << " thickness " << s.thickness << ": " << what;
  };
  for (const Style& st : styles) {
    SetLineStyle(st.style, st.pattern, st.thickness);
    for (const int y : across(h))
      for (const auto& [a, b] : along(w)) tell(canvas.row(a, b, y, colour), a, y, b, y);
    for (const int x : across(w))
      for (const auto& [a, b] : along(h)) tell(canvas.column(x, a, b, colour), x, a, x, b);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(canvas.untouched(), "");
}

INSTANTIATE_TEST_SUITE_P(Screens, LineSpans,
                         testing::Values(Screen{"Tri256", AdapterKind::vga},
                                         Screen{"Ega16Colours", AdapterKind::ega}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
