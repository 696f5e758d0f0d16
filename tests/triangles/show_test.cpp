#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/vga/vga.h"
#include "tests/triangles/triangles_fixture.h"

using namespace triangles;

namespace {

using namespace triangles_test;
using platform::dos::Random;

// One triangle of the show as the library saw it.
struct Shown {
  int outline_colour = -1, base_colour = -1, sub_colour = -1;
  Points outline;
  std::vector<Points> sub_fills;
};

// Splits a show's calls into triangles: SetColor, SetFillStyle, FillPoly of 4,
// SetFillStyle, then the subdivision's fills of 3. Fails the test on any other shape.
std::vector<Shown> split_show(const std::vector<Call>& calls) {
  std::vector<Shown> out;
  size_t i = 0;
  while (i < calls.size()) {
    Shown t;
    EXPECT_TRUE(i + 3 < calls.size()) << "a triangle cut short at call " << i;
    if (i + 3 >= calls.size()) return out;
    EXPECT_EQ(calls[i].kind, 'c') << "call " << i;
    t.outline_colour = calls[i].value;
    EXPECT_EQ(calls[i + 1].kind, 's');
    EXPECT_EQ(calls[i + 1].count, 1) << "solid fill";
    t.base_colour = calls[i + 1].value;
    EXPECT_EQ(calls[i + 2].kind, 'f');
    EXPECT_EQ(calls[i + 2].count, 4);
    t.outline = calls[i + 2].points;
    EXPECT_EQ(calls[i + 3].kind, 's');
    EXPECT_EQ(calls[i + 3].count, 1) << "solid fill";
    t.sub_colour = calls[i + 3].value;
    i += 4;
    while (i < calls.size() && calls[i].kind == 'f') {
      EXPECT_EQ(calls[i].count, 3) << "call " << i;
      t.sub_fills.push_back(calls[i].points);
      ++i;
    }
    out.push_back(std::move(t));
  }
  return out;
}

const Pattern kPatterns[] = {SubdivideHalves, SubdivideThirds, SubdivideSkewed};

// The pattern number (1 to 3) and depth (1 to 4) that make `fills` for the triangle
// `outline`, or {4, 0} when there are none; {0, 0} when nothing matches.
std::pair<int, int> pattern_and_depth_of(const Points& outline, const std::vector<Points>& fills) {
  if (fills.empty()) return {4, 0};
  const auto a = P(outline[0].first, outline[0].second);
  const auto b = P(outline[1].first, outline[1].second);
  const auto c = P(outline[2].first, outline[2].second);
  for (int n = 1; n <= 3; ++n)
    for (int depth = 1; depth <= 4; ++depth)
      if (fills_of(kPatterns[n - 1], a, b, c, depth) == fills) return {n, depth};
  return {0, 0};
}

TEST(TriangleShow, DrawsSeventyFourDecoratedTrianglesWithinTheScreenThenHoldsAndCloses) {
  Machine m;
  platform::core::Nanos last_call_at = 0;
  struct Timed : Recorder {
    platform::core::Nanos* at;
    void fill_poly(uint16_t count, const platform::graph::PointType* points) override {
      *at = platform::core::clock().now();
      Recorder::fill_poly(count, points);
    }
  } timed;
  timed.at = &last_call_at;
  const int code = platform::run_with(m.settings, "triangles", [&] {
    platform::graph::set_tracer(&timed);
    TrianglesMain();
  });
  platform::graph::set_tracer(nullptr);
  const platform::core::Nanos ended_at = platform::core::clock().now();
  ASSERT_EQ(code, 0);
  EXPECT_EQ(m.console.out(), "");
  EXPECT_EQ(m.console.err(), "");

  // The probe's limits, and the show's end.
  EXPECT_EQ(MaxX, 639);
  EXPECT_EQ(MaxY, 479);
  EXPECT_EQ(MaxColour, 15);
  EXPECT_EQ(TriangleCount, 75);
  EXPECT_EQ(Choice, 8);
  EXPECT_FALSE(platform::vga::adapter().graphics());
  // 3000 ms still after the last fill (whose own drawing is the small rest).
  EXPECT_GE(ended_at - last_call_at, 3000 * platform::core::kSecond / 1000);
  EXPECT_LT(ended_at - last_call_at, 3100 * platform::core::kSecond / 1000);

  const auto shown = split_show(timed.calls);
  ASSERT_EQ(shown.size(), 74u);
  std::set<int> patterns, depths;
  Machine check;  // graphics on again to replay the patterns
  StartGraphics();
  for (size_t k = 0; k < shown.size(); ++k) {
    const Shown& t = shown[k];
    SCOPED_TRACE("triangle " + std::to_string(k + 1));
    ASSERT_EQ(t.outline.size(), 4u);
    EXPECT_EQ(t.outline[3], t.outline[0]) << "outline closed at P1";
    for (int v = 0; v < 3; ++v) {
      EXPECT_GE(t.outline[v].first, 0);
      EXPECT_LE(t.outline[v].first, 638);
      EXPECT_GE(t.outline[v].second, 0);
      EXPECT_LE(t.outline[v].second, 478);
    }
    for (int colour : {t.outline_colour, t.base_colour, t.sub_colour}) {
      EXPECT_GE(colour, 0);
      EXPECT_LE(colour, 14);
    }
    const auto [pattern, depth] = pattern_and_depth_of(t.outline, t.sub_fills);
    EXPECT_NE(pattern, 0) << "fills of no pattern at depth 1 to 4";
    patterns.insert(pattern);
    if (pattern != 4) depths.insert(depth);
  }
  // Over 74 triangles every pattern, the plain one too, and every depth come up.
  EXPECT_EQ(patterns, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(depths, (std::set<int>{1, 2, 3, 4}));
}

// One pass of the show, replayed from the same seed with the draws in the written order.
TEST(TriangleShow, EachTriangleDrawsItsRandomNumbersInTheWrittenOrder) {
  struct Limits {
    int max_x, max_y, max_colour;
  };
  // The VGA's own limits, then screens of two colours and of one: every colour is then 0.
  for (const Limits lim : {Limits{639, 479, 15}, Limits{639, 199, 1}, Limits{319, 199, 0}}) {
    Machine m;
    StartGraphics();
    MaxX = static_cast<int16_t>(lim.max_x);
    MaxY = static_cast<int16_t>(lim.max_y);
    MaxColour = static_cast<int16_t>(lim.max_colour);
    std::set<int> patterns;
    for (uint32_t seed = 1; seed <= 48; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", MaxColour " +
                   std::to_string(lim.max_colour));
      platform::dos::set_random_seed(seed);
      const int x1 = Random(lim.max_x), y1 = Random(lim.max_y);
      const int x2 = Random(lim.max_x), y2 = Random(lim.max_y);
      const int x3 = Random(lim.max_x), y3 = Random(lim.max_y);
      const int outline_colour = Random(lim.max_colour);
      const int base_colour = Random(lim.max_colour);
      const int depth = Random(4) + 1;
      const int sub_colour = Random(lim.max_colour);
      const int pattern = Random(4) + 1;
      patterns.insert(pattern);
      const std::vector<Points> sub_fills =
          pattern == 4 ? std::vector<Points>{}
                       : fills_of(kPatterns[pattern - 1], P(x1, y1), P(x2, y2), P(x3, y3), depth);

      platform::dos::set_random_seed(seed);
      TriangleCount = 1;
      Recording r;
      ShowNextTriangle();
      const auto shown = split_show(r.recorder.calls);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].outline, (Points{{x1, y1}, {x2, y2}, {x3, y3}, {x1, y1}}));
      EXPECT_EQ(shown[0].outline_colour, outline_colour);
      EXPECT_EQ(shown[0].base_colour, base_colour);
      EXPECT_EQ(shown[0].sub_colour, sub_colour);
      EXPECT_EQ(shown[0].sub_fills, sub_fills);
      EXPECT_EQ(Depth, depth);
      EXPECT_EQ(PatternNo, pattern);
      EXPECT_EQ(TriangleCount, 2);
      if (lim.max_colour <= 1) {
        EXPECT_EQ(outline_colour + base_colour + sub_colour, 0);
      }
    }
    EXPECT_EQ(patterns, (std::set<int>{1, 2, 3, 4}));
  }
}

TEST(TriangleShow, StartsFromASeedTakenFromTheTimeOfDayAgain) {
  Machine m;
  MaxX = 639;
  MaxY = 479;
  MaxColour = 15;
  TriangleCount = 1;
  // What seeding at this moment gives; the source is then put elsewhere, so the show
  // only draws from that seed if it seeds again.
  platform::dos::Randomize();
  const uint32_t seed = platform::dos::random_seed();
  platform::dos::set_random_seed(seed + 7777);
  Recording r;
  RunShow();
  platform::dos::set_random_seed(seed);
  Points first;
  for (int v = 0; v < 3; ++v) {
    const int x = Random(639);
    first.emplace_back(x, Random(479));
  }
  first.push_back(first.front());
  const auto shown = split_show(r.recorder.calls);
  ASSERT_EQ(shown.size(), 74u);
  EXPECT_EQ(shown[0].outline, first);
}

// The screenshot taken when the show closes graphics, for a run started at `time`.
testkit::Png show_picture(int64_t time_of_day_ns) {
  Machine m;
  const auto shot = m.drive.path() / "show.png";
  m.settings.screenshot = shot;
  m.settings.time_of_day_ns = time_of_day_ns;
  EXPECT_EQ(platform::run_with(m.settings, "triangles", [] { TrianglesMain(); }), 0);
  return testkit::read_png(shot);
}

TEST(TriangleShow, TheTimeOfDayAtStartDecidesThePicture) {
  const int64_t noon = 12LL * 3600 * platform::core::kSecond;
  const auto first = show_picture(noon);
  const auto again = show_picture(noon);
  const auto later = show_picture(noon + platform::core::kSecond);
  ASSERT_EQ(first.width, 640);
  ASSERT_EQ(first.height, 480);
  EXPECT_TRUE(first.indices == again.indices) << "the same time, the same picture";
  EXPECT_FALSE(first.indices == later.indices) << "a second later, another picture";
}

// The screen of 640 x 480 as it stands, and as it was when graphics last closed.
std::vector<uint8_t> ScreenNow() {
  const auto& a = platform::vga::adapter();
  return {a.pixels(), a.pixels() + a.width() * a.height()};
}
struct LastPicture : platform::vga::ModeListener {
  LastPicture() { platform::vga::adapter().add_mode_listener(this); }
  ~LastPicture() override { platform::vga::adapter().remove_mode_listener(this); }
  void before_mode_change() override { pixels = ScreenNow(); }
  std::vector<uint8_t> pixels;
};

// Both the show and the hand-entry mode outline three pixels wide: one row above the
// top edge and one column left of the left edge carry the outline colour, the next ones
// stay blank.
TEST(TriangleShow, OutlinesAreThreePixelsWide) {
  const auto a = P(100, 100), b = P(400, 100), c = P(100, 300);
  struct Row {
    std::string name;
    int outline;
    std::vector<uint8_t> pixels;
  };
  std::vector<Row> rows;
  {
    Machine m;
    StartGraphics();
    MaxX = 639;
    MaxY = 479;
    MaxColour = 15;
    // A seed whose outline colour, the first draw, is not the background.
    uint32_t seed = 1;
    while ((platform::dos::set_random_seed(seed), Random(15)) == 0) ++seed;
    platform::dos::set_random_seed(seed);
    const int outline = Random(15);
    platform::dos::set_random_seed(seed);
    DrawRandomTriangle(a, b, c);
    rows.push_back({"show", outline, ScreenNow()});
  }
  {
    Machine m("100\n100\n400\n100\n100\n300\n2\nk");
    MaxX = 639;
    MaxY = 479;
    MaxColour = 15;
    LineColour = 9;
    BaseColour = 4;
    FillColour = 12;
    LastPicture picture;
    DrawEnteredTriangle(1);
    rows.push_back({"hand entry", 9, picture.pixels});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.pixels.size(), 640u * 480u);
    const auto at = [&](int x, int y) { return int(row.pixels[static_cast<size_t>(y) * 640 + x]); };
    for (int x : {150, 250, 350}) {
      EXPECT_EQ(at(x, 99), row.outline) << "above the top edge at x " << x;
      EXPECT_EQ(at(x, 98), 0) << "two above the top edge at x " << x;
    }
    for (int y : {150, 200, 250}) {
      EXPECT_EQ(at(99, y), row.outline) << "left of the left edge at y " << y;
      EXPECT_EQ(at(98, y), 0) << "two left of the left edge at y " << y;
    }
  }
}

TEST(TriangleShow, TheMainLineReadsNothingFromTheConsole) {
  // The hand-entry dialogues are never reached: typed input stays unread.
  Machine m("1\n2\n3\n");
  EXPECT_EQ(platform::run_with(m.settings, "triangles", [] { TrianglesMain(); }), 0);
  EXPECT_EQ(m.console.out(), "");
  EXPECT_EQ(LineColour, 1);
  EXPECT_EQ(BaseColour, 2);
  EXPECT_EQ(FillColour, 3);
}

}  // namespace
