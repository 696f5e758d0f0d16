// The quick ways through the fill, the image copies and the DAC must give the very bytes
// the plain ways give: the fill's carried crossings and its two-edge rows against every
// crossing divided out anew, whole-row image copies against row-by-row reading, the DAC's
// run of bytes against register by register.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "platform/graph/graph_state.h"
#include "tests/platform/graph/graph_fixture.h"

namespace {

using namespace platform::graph;
using graph_test::Machine;
using graph_test::PrintTo;

// Fills `poly` both ways into screens of their own (guard bytes around, the same busy
// background) and says what differs: a pixel, a stray write, the count.
class FillBothWays {
 public:
  explicit FillBothWays(detail::State& s) : s_(s), saved_(s.pixels) {}
  ~FillBothWays() { s_.pixels = saved_; }
  FillBothWays(const FillBothWays&) = delete;
  FillBothWays& operator=(const FillBothWays&) = delete;

  std::string compare(const std::vector<PointType>& poly, uint8_t colour) {
    const std::size_t n = static_cast<std::size_t>(s_.width) * s_.height + 2 * kGuard;
    std::vector<uint8_t> fast(n), exact(n);
    for (std::size_t i = 0; i < n; ++i) fast[i] = exact[i] = static_cast<uint8_t>(i * 37 % 251);
    const auto count = static_cast<uint16_t>(poly.size());
    s_.pixels = fast.data() + kGuard;
    const int64_t fast_count = detail::fill_polygon(s_, count, poly.data(), colour);
    s_.pixels = exact.data() + kGuard;
    const int64_t exact_count = detail::fill_polygon_exact(s_, count, poly.data(), colour);
    s_.pixels = saved_;
    for (std::size_t i = 0; i < n; ++i)
      if (fast[i] != exact[i]) {
        const long at = static_cast<long>(i) - kGuard;
        return "byte " + std::to_string(at) + " (" + std::to_string(at % s_.width) + ", " +
               std::to_string(at / s_.width) + ") is " + std::to_string(fast[i]) + ", not " +
               std::to_string(exact[i]);
      }
    if (fast_count != exact_count)
      return "counted " + std::to_string(fast_count) + ", not " + std::to_string(exact_count);
    return {};
  }

 private:
  static constexpr std::ptrdiff_t kGuard = 4096;
  detail::State& s_;
  uint8_t* saved_;
};

std::string describe(const std::vector<PointType>& poly) {
  std::string d;
  for (const PointType& p : poly) d += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return d;
}

struct Polygon {
  const char* name;
  std::vector<PointType> points;
};

class FillPaths : public ::testing::TestWithParam<Polygon> {};

// Shapes whose rows hold what the two-edge rows must not see: flat edges, vertices in
// the middle of a run, crossing edges, cuts at every edge, exact half-way crossings.
TEST_P(FillPaths, MatchTheExactFillOnBothScreens) {
  Machine m;
  for (const bool tri256 : {true, false}) {
    if (tri256)
      graph_test::start_tri256();
    else
      graph_test::start_detected();
    FillBothWays both(detail::state());
    EXPECT_EQ(both.compare(GetParam().points, 5), "")
        << (tri256 ? "320 x 200" : "640 x 480") << " " << describe(GetParam().points);
    CloseGraph();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FillPaths,
    ::testing::Values(Polygon{"FlatTop", {{10, 10}, {40, 10}, {25, 30}}},
                      Polygon{"FlatBottom", {{25, 5}, {3, 30}, {47, 30}}},
                      Polygon{"ThinSliverOddSlopes", {{0, 0}, {7, 199}, {8, 199}}},
                      Polygon{"HalfWayCrossings", {{0, 0}, {3, 2}, {1, 6}}},
                      Polygon{"ClosedAsTheShowPassesIt", {{30, 40}, {90, 12}, {61, 77}, {30, 40}}},
                      Polygon{"ConcaveArrow", {{10, 10}, {60, 30}, {10, 50}, {25, 30}}},
                      Polygon{"CrossedBowtie", {{10, 10}, {60, 50}, {60, 10}, {10, 50}}},
                      Polygon{"StarWithInnerVertices",
                              {{50, 0},
                               {61, 35},
                               {98, 35},
                               {68, 57},
                               {79, 91},
                               {50, 70},
                               {21, 91},
                               {32, 57},
                               {2, 35},
                               {39, 35}}},
                      Polygon{"CutLeftAndTop", {{-40, -30}, {50, 20}, {-5, 60}}},
                      Polygon{"CutRightAndBottom", {{300, 150}, {700, 190}, {310, 520}}},
                      Polygon{"WiderThanTheScreen", {{-32000, 100}, {32000, 90}, {0, 180}}},
                      Polygon{"AllOffTheScreen", {{-50, -50}, {-10, -20}, {-30, -5}}},
                      Polygon{"CollinearEdges", {{0, 0}, {10, 20}, {20, 40}}},
                      Polygon{"OnePoint", {{7, 9}}}, Polygon{"TwoPointsUpright", {{7, 9}, {7, 30}}},
                      // Crossings a whole 16-bit height apart sharing one column: comparing
                      // their remainders overflows 32 bits.
                      Polygon{"FullHeightSliverInOneColumn",
                              {{100, -32768}, {100, 32767}, {101, 32767}}},
                      Polygon{"CornersOfTheCoordinateRange",
                              {{-32768, -32768}, {32767, -32767}, {-32767, 32767}}}));

// Many random triangles and quadrilaterals, reaching past every edge of the screen.
TEST(FillPaths, MatchTheExactFillOnRandomPolygons) {
  Machine m;
  graph_test::start_detected();
  FillBothWays both(detail::state());
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> x(-60, 700), y(-60, 540), small(0, 12);
  for (int i = 0; i < 400; ++i) {
    std::vector<PointType> poly(3 + i % 2);
    const bool tiny = i % 3 == 0;
    const int ox = x(gen), oy = y(gen);
    for (PointType& p : poly)
      p = tiny ? PointType{static_cast<int16_t>(ox + small(gen)),
                           static_cast<int16_t>(oy + small(gen))}
               : PointType{static_cast<int16_t>(x(gen)), static_cast<int16_t>(y(gen))};
    const std::string what = both.compare(poly, static_cast<uint8_t>(1 + i % 15));
    ASSERT_EQ(what, "") << describe(poly);
  }
}

// Rows crossed by more edges than the sorts handle by insertion: a comb of forty teeth,
// and self-crossing polygons of sixty points.
TEST(FillPaths, MatchTheExactFillWithManyVertices) {
  Machine m;
  graph_test::start_detected();
  FillBothWays both(detail::state());
  std::vector<PointType> comb;
  for (int t = 0; t < 40; ++t) {
    comb.push_back({static_cast<int16_t>(10 + 15 * t), static_cast<int16_t>(20 + t % 7)});
    comb.push_back({static_cast<int16_t>(17 + 15 * t), static_cast<int16_t>(300 - t % 5)});
  }
  comb.push_back({610, 400});
  comb.push_back({10, 400});
  EXPECT_EQ(both.compare(comb, 6), "") << describe(comb);
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> x(-40, 680), y(-40, 520);
  for (int i = 0; i < 20; ++i) {
    std::vector<PointType> poly(60);
    for (PointType& p : poly) p = {static_cast<int16_t>(x(gen)), static_cast<int16_t>(y(gen))};
    ASSERT_EQ(both.compare(poly, 11), "") << describe(poly);
  }
}

// Lines with both ends on the screen skip the edge check at each pixel. Ends on the very
// edges, thick copies pushed off them, styled lines: the pixels and the count must be
// the general walk's.
TEST(LinePaths, EndsOnTheScreenMatchTheCheckedWalk) {
  Machine m;
  graph_test::start_detected();
  detail::State& s = detail::state();
  const int w = s.width, h = s.height;
  uint8_t* const saved = s.pixels;
  std::vector<uint8_t> fast(static_cast<std::size_t>(w) * h), walked(fast.size());
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> x(0, w - 1), y(0, h - 1), edge(0, 3);
  const auto pick = [&](int& px, int& py) {
    px = x(gen);
    py = y(gen);
    switch (edge(gen)) {  // one end in four on an edge of the screen
      case 0:
        px = gen() % 2 ? 0 : w - 1;
        break;
      case 1:
        py = gen() % 2 ? 0 : h - 1;
        break;
      default:
        break;
    }
  };
  for (int i = 0; i < 600; ++i) {
    const uint16_t thickness = i % 2 ? ThickWidth : NormWidth;
    const uint16_t style = i % 3 == 0 ? 4 : SolidLn;  // a user pattern, or solid
    s.thickness = thickness;
    s.line_pattern = style == SolidLn ? 0xFFFF : 0xC3A5;
    int x1, y1, x2, y2;
    pick(x1, y1);
    pick(x2, y2);
    std::fill(fast.begin(), fast.end(), 0);
    std::fill(walked.begin(), walked.end(), 0);
    s.pixels = fast.data();
    const int64_t fast_count = detail::draw_line(s, x1, y1, x2, y2, 9);
    s.pixels = walked.data();
    const int64_t walked_count = detail::draw_line_walked(s, x1, y1, x2, y2, 9);
    s.pixels = saved;
    ASSERT_EQ(fast_count, walked_count) << x1 << "," << y1 << " to " << x2 << "," << y2;
    ASSERT_TRUE(fast == walked) << x1 << "," << y1 << " to " << x2 << "," << y2 << " thickness "
                                << thickness;
  }
}

// Whole-width images are one run of bytes; cut at the top or bottom they must still read
// zeros off the screen and put only the rows on it.
TEST(ImagePaths, WholeRowsReadAndPutAsRowByRow) {
  struct Band {
    int y1, y2;
  };
  Machine m;
  for (const bool tri256 : {true, false}) {
    if (tri256)
      graph_test::start_tri256();
    else
      graph_test::start_detected();
    const int w = GetMaxX() + 1, h = GetMaxY() + 1;
    for (const Band band : {Band{0, 15}, Band{-3, 4}, Band{h - 5, h + 2}, Band{37, 37}}) {
      for (int i = 0; i < w * h; ++i)
        platform::vga::adapter().pixels()[i] = static_cast<uint8_t>((i * 7 + i / w) % 251 + 1);
      std::vector<uint8_t> buf(ImageSize(0, band.y1, w - 1, band.y2));
      GetImage(0, band.y1, w - 1, band.y2, buf.data());
      for (int y = band.y1; y <= band.y2; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t want = y >= 0 && y < h ? graph_test::pixel(x, y) : 0;
          ASSERT_EQ(buf[4 + (y - band.y1) * w + x], want) << x << "," << y << " of " << band.y1;
        }
      // Back three rows lower, over a cleared screen: those rows on the screen, masked to
      // the mode's colours, and nothing else.
      ClearDevice();
      const int to = std::max(band.y1, 0) + 3;
      PutImage(0, static_cast<int16_t>(to), buf.data(), CopyPut);
      const uint8_t mask = tri256 ? 0xFF : 0x0F;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int row = y - to;
          const uint8_t want =
              row >= 0 && row <= band.y2 - band.y1 ? buf[4 + row * w + x] & mask : 0;
          ASSERT_EQ(graph_test::pixel(x, y), want) << x << "," << y << " put at " << to;
        }
    }
    CloseGraph();
  }
}

// Only a copy may take the whole-row run: the other operations at full width still
// combine with the screen, pixel by pixel.
TEST(ImagePaths, WholeRowsWithOtherOperationsCombineWithTheScreen) {
  struct Op {
    uint16_t op;
    uint8_t (*want)(uint8_t screen, uint8_t image);
  };
  Machine m;
  graph_test::start_tri256();
  const int w = GetMaxX() + 1;
  std::vector<uint8_t> buf(ImageSize(0, 0, w - 1, 2));
  buf[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  buf[1] = static_cast<uint8_t>((w - 1) >> 8);
  buf[2] = 2;
  buf[3] = 0;
  for (int i = 0; i < 3 * w; ++i) buf[4 + i] = static_cast<uint8_t>(i * 13 + 5);
  for (const Op o : {Op{XorPut, [](uint8_t a, uint8_t b) { return uint8_t(a ^ b); }},
                     Op{OrPut, [](uint8_t a, uint8_t b) { return uint8_t(a | b); }},
                     Op{AndPut, [](uint8_t a, uint8_t b) { return uint8_t(a & b); }},
                     Op{NotPut, [](uint8_t, uint8_t b) { return uint8_t(~b); }}}) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < w; ++x) PutPixel(x, y, static_cast<uint16_t>((x * 5 + y * 71) & 255));
    PutImage(0, 3, buf.data(), o.op);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < w; ++x) {
        const auto screen = static_cast<uint8_t>((x * 5 + y * 71) & 255);
        const uint8_t want = y >= 3 && y < 6 ? o.want(screen, buf[4 + (y - 3) * w + x]) : screen;
        ASSERT_EQ(graph_test::pixel(x, y), want) << x << "," << y << " op " << o.op;
      }
  }
}

// Runs of registers of every length round the quick path's eight bytes, at the top of
// the DAC and across its wrap: the high bits go, the neighbours stay.
TEST(DacPaths, BlockLoadsMatchRegisterByRegister) {
  struct Block {
    int first, count;
  };
  Machine m;
  graph_test::start_tri256();
  platform::vga::Adapter& a = platform::vga::adapter();
  uint8_t table[3 * 300];
  for (int i = 0; i < 3 * 300; ++i) table[i] = static_cast<uint8_t>(i * 29 + 200);
  for (const Block b : {Block{0, 256}, Block{5, 1}, Block{10, 3}, Block{17, 11}, Block{253, 3},
                        Block{254, 3}, Block{100, 0}, Block{0, 300}}) {
    std::array<platform::vga::Rgb6, 256> want;
    for (int r = 0; r < 256; ++r) want[r] = {static_cast<uint8_t>(r % 64), 1, 2};
    a.load_dac_block(0, 256, reinterpret_cast<const uint8_t*>(want.data()));
    for (int k = 0; k < b.count; ++k)
      want[(b.first + k) % 256] = {static_cast<uint8_t>(table[3 * k] & 63),
                                   static_cast<uint8_t>(table[3 * k + 1] & 63),
                                   static_cast<uint8_t>(table[3 * k + 2] & 63)};
    a.load_dac_block(b.first, b.count, table);
    for (int r = 0; r < 256; ++r)
      ASSERT_EQ(a.dac()[r], want[r])
          << "register " << r << " after " << b.count << " from " << b.first;
  }
}

}  // namespace
