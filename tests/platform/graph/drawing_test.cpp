/*
 * Draws on an emulated screen and compares the pixels, the virtual time charged and the calls a
 * tracer sees with expected values. Each test builds a Machine, starts a graphics mode, sets
 * colours and styles, draws, and then reads the screen back as a text map of the top left corner
 * or as a list of the pixels that are not 0. Colour, line style and fill style stay in force
 * between calls, so their order within a test matters. Polygon fills are also checked against a
 * slow, independent test of each pixel centre.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/graph/graph_fixture.h"

namespace {

using namespace platform::graph;
using graph_test::Machine;
using graph_test::map_of;
using graph_test::pixel;
using graph_test::PrintTo;
using Map = std::vector<std::string>;
using Points = std::vector<std::pair<int, int>>;
using platform::core::AdapterKind;

// Every pixel of the screen that is not 0, in reading order.
Points set_pixels() {
  const auto& a = platform::vga::adapter();
  Points out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (pixel(x, y) != 0) out.emplace_back(x, y);
  return out;
}

// ---- pixels -------------------------------------------------------------------------------

TEST(PutPixel, OffTheScreenSetsNothingAnywhere) {
  Machine m;
  graph_test::start_tri256();
  // Plain offset arithmetic would put some of these on the screen: (320, 5) is 5 * 320 + 320 =
  // 1920, which is (0, 6), and (-1, 200) is 63999, the last pixel. Both coordinates have to be
  // checked before an offset is formed.
  for (auto [x, y] : {std::pair{-1, 0},
                      {320, 5},
                      {0, -1},
                      {5, 200},
                      {-32768, -32768},
                      {32767, 32767},
                      {-1, 200},
                      {320, 199}})
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 1);
  EXPECT_EQ(set_pixels(), Points{}) << "a pixel off the screen landed on it";
  PutPixel(319, 199, 1);
  PutPixel(0, 0, 2);
  EXPECT_EQ(set_pixels(), (Points{{0, 0}, {319, 199}}));
  EXPECT_EQ(pixel(0, 0), 2);
  EXPECT_EQ(GetPixel(319, 199), 1);
  // Reading off the screen gives 0, even right beside the pixel just set at (319, 199).
  EXPECT_EQ(GetPixel(320, 199), 0);
  EXPECT_EQ(GetPixel(-1, 0), 0);
}

TEST(Colours, AreMaskedToTheModesColourCountWhenDrawn) {
  {
    Machine m;
    graph_test::start_detected();  // 16 colours
    // With 16 colours the low four bits count: 0x1F draws as 15, 0x123 as 3 and 0x12 as 2.
    // GetColor still returns the unmasked value, so masking belongs to the drawing and not to
    // SetColor.
    SetColor(0x1F);
    EXPECT_EQ(GetColor(), 0x1F) << "kept as given";
    Line(0, 0, 3, 0);
    PutPixel(5, 5, 0x123);
    SetFillStyle(SolidFill, 0x12);
    // The corners lie on the outline, so (10, 12) takes the line colour and (12, 12) the fill
    // colour.
    const PointType box[] = {{10, 10}, {14, 10}, {14, 14}, {10, 14}};
    FillPoly(4, box);
    EXPECT_EQ(pixel(1, 0), 15);
    EXPECT_EQ(pixel(5, 5), 3);
    EXPECT_EQ(pixel(12, 12), 2);
    EXPECT_EQ(pixel(10, 12), 15);
  }
  {
    Machine m(AdapterKind::cga);
    graph_test::start_detected();  // 2 colours
    // One bit is left of the colour here: 2 becomes 0, so the line is drawn in the background
    // colour, and 3 becomes 1.
    SetColor(2);
    Line(0, 0, 3, 0);
    PutPixel(5, 5, 3);
    EXPECT_EQ(pixel(1, 0), 0);
    EXPECT_EQ(pixel(5, 5), 1);
  }
}

// ---- lines --------------------------------------------------------------------------------

struct LineCase {
  // Becomes part of the gtest name, so it has to be unique in its suite and made of letters and
  // digits.
  const char* name;
  int x1, y1, x2, y2;
  uint16_t thickness;
  Map map;  // the top left 12 x 9
};

class LineMaps : public testing::TestWithParam<LineCase> {};

// Draws each line from both ends and expects the same pixels. Rounding therefore cannot depend on
// which end the caller gives first.
TEST_P(LineMaps, BresenhamWithBothEndsAndThickAcrossTheMajorAxis) {
  const LineCase& c = GetParam();
  Machine m;
  graph_test::start_tri256();
  SetColor(1);
  SetLineStyle(SolidLn, 0, c.thickness);
  Line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(map_of(12, 9), c.map);
  // Wipes the pixels but leaves colour and line style in force, so the second line needs no new
  // setup.
  ClearDevice();
  Line(c.x2, c.y2, c.x1, c.y1);
  EXPECT_EQ(map_of(12, 9), c.map) << "drawn the other way";
}

// In Shallow, y rises by a third per column from (1, 1): x = 2 gives 1.33 and stays on row 1, x =
// 3 gives 1.67 and moves to row 2. In ShallowHalfStep, x = 3 gives exactly 2.5 and goes to row 3.
// Thick lines set three pixels across the longer axis: stacked in each column when the line is
// mostly horizontal, side by side in each row when it is steep. At 45 degrees the line counts as
// horizontal, so its pixels are stacked.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineMaps,
    testing::Values(
        LineCase{"Shallow",
                 1,
                 1,
                 10,
                 4,
                 NormWidth,
                 {"............", ".##.........", "...###......", "......###...", ".........##.",
                  "............", "............", "............", "............"}},
        LineCase{"Steep",
                 2,
                 1,
                 4,
                 8,
                 NormWidth,
                 {"............", "..#.........", "..#.........", "...#........", "...#........",
                  "...#........", "...#........", "....#.......", "....#......."}},
        // An exact half step goes away from the left (or top) end, whichever end is given first.
        LineCase{"ShallowHalfStep",
                 1,
                 2,
                 5,
                 3,
                 NormWidth,
                 {"............", "............", ".##.........", "...###......", "............",
                  "............", "............", "............", "............"}},
        LineCase{"SteepHalfStep",
                 2,
                 1,
                 3,
                 5,
                 NormWidth,
                 {"............", "..#.........", "..#.........", "...#........", "...#........",
                  "...#........", "............", "............", "............"}},
        LineCase{"OnePoint",
                 5,
                 5,
                 5,
                 5,
                 NormWidth,
                 {"............", "............", "............", "............", "............",
                  ".....#......", "............", "............", "............"}},
        LineCase{"ThickRising",
                 2,
                 6,
                 9,
                 1,
                 ThickWidth,
                 {".........#..", ".......###..", "......####..", ".....####...", "...####.....",
                  "..####......", "..###.......", "..#.........", "............"}},
        LineCase{"ThickSteep",
                 3,
                 1,
                 1,
                 7,
                 ThickWidth,
                 {"............", "..###.......", "..###.......", ".###........", ".###........",
                  ".###........", "###.........", "###.........", "............"}},
        LineCase{"ThickDiagonalIsMostlyHorizontal",
                 1,
                 2,
                 7,
                 8,
                 ThickWidth,
                 {"............", ".#..........", ".##.........", ".###........", "..###.......",
                  "...###......", "....###.....", ".....###....", "......##...."}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
  const char* name;
  int x1, y1, x2, y2;
  uint16_t thickness;
  // Listed by row and then from left to right, the order set_pixels returns; any other order fails
  // the comparison.
  Points set;
};

class LineCut : public testing::TestWithParam<CutCase> {};

// Compares the whole screen, so a pixel that wraps to another row is caught wherever it lands.
TEST_P(LineCut, AtTheScreenEdgeWithoutWrappingOrBending) {
  const CutCase& c = GetParam();
  Machine m;
  graph_test::start_tri256();
  SetColor(1);
  SetLineStyle(SolidLn, 0, c.thickness);
  Line(c.x1, c.y1, c.x2, c.y2);
  EXPECT_EQ(set_pixels(), c.set);
}

// The visible pixels must be those of the uncut line. In PastTheRightEdge y rises by 2/7 per
// column, so x = 316 gives 3.57 and row 4; a line re-aimed to end at (319, 4) would change rows
// only at 317. AcrossTheWholeRange spans 65535 columns, more than a signed 16-bit difference can
// hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineCut,
    testing::Values(
        CutCase{"PastTheRightEdge",
                314,
                3,
                321,
                5,
                NormWidth,
                {{314, 3}, {315, 3}, {316, 4}, {317, 4}, {318, 4}, {319, 4}}},
        CutCase{
            "FromTheLeftIntoTheBottom", -2, 197, 3, 200, NormWidth, {{0, 198}, {1, 199}, {2, 199}}},
        CutCase{
            "ToX320", 316, 10, 320, 10, NormWidth, {{316, 10}, {317, 10}, {318, 10}, {319, 10}}},
        CutCase{"ThickOnTheTopEdge",
                3,
                0,
                5,
                0,
                ThickWidth,
                {{3, 0}, {4, 0}, {5, 0}, {3, 1}, {4, 1}, {5, 1}}},
        CutCase{"AllOffScreen", -32768, -5, 32767, -1, ThickWidth, {}},
        CutCase{"AcrossTheWholeRange", -32768, 100, 32767, 100, NormWidth,
                [] {
                  Points p;
                  for (int x = 0; x < 320; ++x) p.emplace_back(x, 100);
                  return p;
                }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineStyle, PatternsRepeatFromTheLeftEndAndBadStylesChangeNothing) {
  Machine m;
  graph_test::start_tri256();
  SetColor(1);
  // Style 4 takes the caller's pattern, highest bit first: 0xC801 is 1100 1000 0000 0001, drawn as
  // "##..#..........#", and after 16 pixels it starts again with "##..".
  SetLineStyle(4, 0xC801, NormWidth);
  // Given from right to left, yet the pattern still begins at x = 0.
  Line(19, 0, 0, 0);
  EXPECT_EQ(map_of(20, 1), Map{"##..#..........###.."});
  // A bad style or thickness rejects the whole call, so the 0 pattern and the thick width passed
  // here must not take effect either.
  SetLineStyle(9, 0, ThickWidth);
  EXPECT_EQ(GraphResult(), grError);
  SetLineStyle(SolidLn, 0, 2);
  EXPECT_EQ(GraphResult(), grError);
  Line(0, 2, 19, 2);
  EXPECT_EQ(map_of(20, 4)[2], "##..#..........###..") << "the pattern in force was kept";
  EXPECT_EQ(map_of(20, 4)[3], "....................") << "still one pixel wide";
}

TEST(Rectangle, TopRightBottomLeft) {
  Machine m;
  graph_test::start_tri256();
  SetColor(1);
  Rectangle(2, 1, 9, 5);
  EXPECT_EQ(map_of(12, 8), (Map{"............", "..########..", "..#......#..", "..#......#..",
                                "..#......#..", "..########..", "............", "............"}));
  ClearDevice();
  SetLineStyle(SolidLn, 0, ThickWidth);
  // Opposite corners may come in either order.
  Rectangle(9, 5, 2, 1);
  // Each side is thickened only across its own direction: the top covers rows 0 to 2 from x = 2 to
  // 9, the left side columns 1 to 3 from y = 1 to 5. That leaves the outermost corner pixels, such
  // as (1, 0), unset.
  EXPECT_EQ(map_of(12, 8), (Map{"..########..", ".##########.", ".##########.", ".###....###.",
                                ".##########.", ".##########.", "..########..", "............"}));
}

// ---- polygons -----------------------------------------------------------------------------

const PointType kTriangle[] = {{2, 1}, {13, 5}, {5, 11}};

struct PolyMap {
  const char* name;
  uint16_t style, pattern, thickness;
  Map map;  // the top left 16 x 13: '#' line colour 1, '+' fill colour 2
};

class FillPolyMaps : public testing::TestWithParam<PolyMap> {};

TEST_P(FillPolyMaps, SmallAsymmetricTrianglePixelByPixel) {
  const PolyMap& c = GetParam();
  Machine m;
  graph_test::start_tri256();
  // Outline and fill get different colours so that the map shows which of them set a pixel, and
  // that the outline lies on top.
  SetColor(1);
  SetFillStyle(SolidFill, 2);
  SetLineStyle(c.style, c.pattern, c.thickness);
  FillPoly(3, kTriangle);
  EXPECT_EQ(map_of(16, 13), c.map);
}

// Fill and outline round differently. On row 2 the triangle's edges cross at x = 2.3 and x = 4.75,
// so the fill covers the centres 3 and 4. The thin outline rounds to the nearest pixel and sets 2
// on the left and 4 to 6 on the right, leaving only 3 in the fill colour. The outline may
// therefore reach past the fill.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillPolyMaps,
    testing::Values(
        // An outline pattern of no bits shows the fill alone: pixel centres inside or on
        // the edges, vertices included.
        PolyMap{"FillAlone",
                4,
                0x0000,
                NormWidth,
                {"................", "..+.............", "...++...........", "...+++++........",
                 "...++++++++.....", "....++++++++++..", "....++++++++....", "....+++++++.....",
                 ".....+++++......", ".....+++........", ".....++.........", ".....+..........",
                 "................"}},
        PolyMap{"ThinOutline",
                SolidLn,
                0,
                NormWidth,
                {"................", "..##............", "..#+###.........", "...#+++##.......",
                 "...#+++++###....", "...#++++++++##..", "....#++++++##...", "....#+++++#.....",
                 "....#++++#......", "....#++##.......", ".....##.........", ".....#..........",
                 "................"}},
        PolyMap{"ThickOutline",
                SolidLn,
                0,
                ThickWidth,
                {"..##............", ".######.........", ".########.......", "..##########....",
                 "..###++#######..", "..###++++#####..", "...###++++####..", "...###+++####...",
                 "...###+####.....", "...#######......", "....#####.......", "....###.........",
                 ".....#.........."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fill rule pixel by pixel, as a plain test of each pixel centre: on an edge, or
// inside by an odd number of edge crossings to its right.
bool inside_or_on_boundary(int px, int py, const std::vector<PointType>& p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The modulo joins the last point to the first. The values are 64 bits wide because coordinate
    // differences reach 65535, and a product of two such differences does not fit in 32 bits.
    const int64_t ax = p[i].X, ay = p[i].Y, bx = p[(i + 1) % n].X, by = p[(i + 1) % n].Y;
    // A cross product of 0 puts the point on the line through a and b, and the box check keeps it
    // between them. For an edge of no length the box is that single point.
    if ((bx - ax) * (py - ay) - (by - ay) * (px - ax) == 0 && std::min(ax, bx) <= px &&
        px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by))
      return true;
  }
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t ax = p[i].X, ay = p[i].Y, bx = p[(i + 1) % n].X, by = p[(i + 1) % n].Y;
    // An end exactly at py counts as not above it, so a vertex shared by two edges is not counted
    // twice as the outline passes through it. Horizontal edges are skipped here too, which means
    // by - ay is never 0 below.
    if ((ay > py) == (by > py)) continue;
    // px < crossing x, without dividing.
    const int64_t lhs = (px - ax) * (by - ay), rhs = (py - ay) * (bx - ax);
    // Multiplying by a negative by - ay turns the comparison round. For the point (12, 20) and the
    // edge (10, 10) to (30, 30), lhs is 2 * 20 = 40 and rhs 10 * 20 = 200, so the crossing at x =
    // 20 is to the right. With the ends swapped they are 360 and 200, and the test becomes lhs >
    // rhs.
    if (by > ay ? lhs < rhs : lhs > rhs) inside = !inside;
  }
  return inside;
}

struct Shape {
  const char* name;
  std::vector<PointType> points;
};

class FillRule : public testing::TestWithParam<Shape> {};

TEST_P(FillRule, EveryPixelOfTheScreenAsThePlainTestSays) {
  const auto& p = GetParam().points;
  Machine m;
  graph_test::start_tri256();
  // A user pattern with no bits draws no outline, so what is on the screen is the fill alone.
  SetLineStyle(4, 0x0000, NormWidth);
  SetFillStyle(SolidFill, 2);
  FillPoly(static_cast<uint16_t>(p.size()), p.data());
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t want = inside_or_on_boundary(x, y, p) ? 2 : 0;
      // Counts every wrong pixel but describes only the first five, so a badly broken fill does
      // not flood the log.
      if (pixel(x, y) != want && wrong++ < 5)
        ADD_FAILURE() << "(" << x << ", " << y << ") is " << int(pixel(x, y)) << ", not "
                      << int(want);
    }
  EXPECT_EQ(wrong, 0);
}

// The self-crossing shapes pin the parity rule: from (150, 50) in the pentagram two edges lie to
// the right, so the middle stays empty. ClosedByTheCaller repeats its first point and so adds an
// edge of no length. The larger shapes check cutting at the screen, FarOffScreen with an edge
// 65535 wide.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FillRule,
    testing::Values(
        Shape{"Triangle", {{40, 31}, {131, 75}, {75, 161}}},
        Shape{"ConcaveArrow", {{10, 10}, {60, 30}, {10, 50}, {25, 30}}},
        Shape{"BowTieLeavesTheCrossingsParity", {{10, 10}, {50, 40}, {50, 10}, {10, 40}}},
        Shape{"PentagramHasAHole", {{150, 5}, {179, 95}, {103, 39}, {197, 39}, {121, 95}}},
        Shape{"HorizontalEdges", {{10, 110}, {40, 110}, {50, 130}, {5, 130}}},
        Shape{"Sliver", {{0, 0}, {300, 7}, {299, 8}}},
        Shape{"LargerThanTheScreen", {{-40, -30}, {400, 20}, {100, 260}}},
        Shape{"FarOffScreen", {{-32768, 100}, {32767, 90}, {0, 150}}},
        Shape{"ClosedByTheCaller", {{200, 120}, {260, 140}, {210, 190}, {200, 120}}},
        Shape{"Comb",
              {{100, 150},
               {110, 110},
               {120, 150},
               {130, 112},
               {140, 150},
               {150, 114},
               {160, 150},
               {160, 170},
               {100, 170}}}),
    [](const auto& info) { return std::string(info.param.name); });

class DegeneratePolygon : public testing::TestWithParam<Shape> {};

// These shapes have no area, so their fill must add nothing outside the outline. The expected
// picture comes from Line itself, with the closing edge included, and not from a stored map.
TEST_P(DegeneratePolygon, DrawsItsOutlineAsTheLinesOfItsEdges) {
  const auto& p = GetParam().points;
  Machine m;
  graph_test::start_tri256();
  SetColor(1);
  SetFillStyle(SolidFill, 1);
  SetLineStyle(SolidLn, 0, ThickWidth);
  // With one point, (0 + 1) % 1 is 0, so the line runs from the point to itself.
  for (std::size_t i = 0; i < p.size(); ++i)
    Line(p[i].X, p[i].Y, p[(i + 1) % p.size()].X, p[(i + 1) % p.size()].Y);
  const Points lines = set_pixels();
  ClearDevice();
  FillPoly(static_cast<uint16_t>(p.size()), p.data());
  EXPECT_EQ(set_pixels(), lines);
  // Keeps two empty screens from passing as a match.
  EXPECT_FALSE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, DegeneratePolygon,
                         testing::Values(Shape{"Collinear", {{10, 10}, {40, 25}, {20, 15}}},
                                         Shape{"OnePoint", {{30, 30}, {30, 30}, {30, 30}}},
                                         Shape{"SinglePoint", {{30, 30}}},
                                         Shape{"TwoPoints", {{5, 50}, {60, 20}}},
                                         Shape{"Horizontal", {{5, 50}, {60, 50}, {30, 50}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FillPoly, NoPointsDrawNothing) {
  Machine m;
  graph_test::start_tri256();
  // A count of 0 with valid points, then a null pointer with a count of 3: either one alone is
  // enough to draw nothing.
  FillPoly(0, kTriangle);
  FillPoly(3, nullptr);
  EXPECT_EQ(set_pixels(), Points{});
}

TEST(FillPoly, EmptyFillPaintsTheBackground) {
  Machine m;
  graph_test::start_tri256();
  SetColor(2);
  SetFillStyle(SolidFill, 2);
  // Covers the mapped area with colour 2 first, since painting colour 0 on a cleared screen would
  // not show.
  const PointType box[] = {{0, 0}, {15, 0}, {15, 12}, {0, 12}};
  FillPoly(4, box);
  SetColor(1);
  SetFillStyle(EmptyFill, 2);
  FillPoly(3, kTriangle);
  const Map map = map_of(16, 13);
  // The inside has become 0 although the style was set with colour 2: the empty fill ignores its
  // colour. Outside the triangle the old 2 remains.
  EXPECT_EQ(map[5], "+++#........##++");
  EXPECT_EQ(map[12], "++++++++++++++++");
  SetFillStyle(7, 2);
  EXPECT_EQ(GraphResult(), grError);
  FillPoly(4, box);
  EXPECT_EQ(map_of(16, 13)[5], "#..............#") << "still the empty fill";
}

// ---- what the calls cost and who sees them ---------------------------------------------

struct CostCase {
  const char* name;
  // A plain function pointer, so the cases can use only lambdas without captures.
  void (*draw)();
  // How many of each unit the call is charged for; the test multiplies them by the current cost
  // per unit.
  int64_t calls, pixels, line_pixels, fill_pixels, image_pixels;
};

// Room for a 10 by 4 image at one byte per pixel, plus four bytes. It is at namespace scope so
// that lambdas without captures can reach it.
uint8_t g_buffer[4 + 10 * 4];

class Costs : public testing::TestWithParam<CostCase> {};

// At the speed the graphics started with, and after the live run's [ changed it.
TEST_P(Costs, OneChargePerCallForThePixelsItSets) {
  const CostCase& c = GetParam();
  Machine m;
  graph_test::start_tri256();
  // Fills the buffer before anything is timed, so the PutImage cases have a 10 by 4 image to draw.
  GetImage(0, 0, 9, 3, g_buffer);
  const auto started = platform::core::settings().speed;
  for (const bool slowed : {false, true}) {
    SCOPED_TRACE(slowed ? "after a change of speed" : "at the speed it started with");
    if (slowed) platform::core::set_speed(0.25);
    // Looked up after the speed change, so the expected sum uses the costs now in force.
    const auto& k = platform::core::costs();
    // With a cost of 0 the comparison below could pass without any charge being made.
    ASSERT_GT(k.call, 0);
    const auto before = platform::core::clock().now();
    c.draw();
    EXPECT_EQ(platform::core::clock().now() - before,
              c.calls * k.call + c.pixels * k.pixel + c.line_pixels * k.line_pixel +
                  c.fill_pixels * k.fill_pixel + c.image_pixels * k.image_pixel);
  }
  // Puts back the speed that the second round changed.
  platform::core::set_speed(started);
}

// Only pixels set on the screen are charged in most cases: LineCut pays for x = 314 to 319, and
// ThickVerticalCut for 10 rows in columns 0 and 1, with column -1 lost. PutPixel pays for its
// pixel even off the screen. Rectangle pays for each side in full, 5 + 3 + 5 + 3, so corners count
// twice. An image cut at the bottom pays for its 2 visible rows of 10, while one that would reach
// x = 320 is skipped and costs just the call.
INSTANTIATE_TEST_SUITE_P(
    Cases, Costs,
    testing::Values(
        CostCase{"PutPixel", [] { PutPixel(3, 3, 1); }, 1, 1, 0, 0, 0},
        CostCase{"PutPixelOffScreen", [] { PutPixel(-3, 3, 1); }, 1, 1, 0, 0, 0},
        CostCase{"SetColor", [] { SetColor(1); }, 1, 0, 0, 0, 0},
        CostCase{"LineCut", [] { Line(314, 3, 321, 5); }, 1, 0, 6, 0, 0},
        CostCase{"ThickLine",
                 [] {
                   SetLineStyle(SolidLn, 0, ThickWidth);
                   Line(0, 10, 9, 10);
                 },
                 2, 0, 30, 0, 0},
        CostCase{"HorizontalToX320", [] { Line(0, 7, 320, 7); }, 1, 0, 320, 0, 0},
        CostCase{"ThickVerticalCut",
                 [] {
                   SetLineStyle(SolidLn, 0, ThickWidth);
                   Line(0, 205, 0, 190);
                 },
                 2, 0, 0 + 10 + 10, 0, 0},
        CostCase{"DashedRowOffTheLeft",
                 [] {
                   SetLineStyle(3, 0, NormWidth);
                   Line(-4, 7, 11, 7);
                 },
                 2, 0, 4, 0, 0},
        CostCase{"Rectangle", [] { Rectangle(0, 0, 4, 2); }, 1, 0, 5 + 3 + 5 + 3, 0, 0},
        CostCase{"ClearDevice", [] { ClearDevice(); }, 1, 0, 0, 320 * 200, 0},
        CostCase{"FillPoly",
                 [] {
                   const PointType box[] = {{30, 30}, {40, 30}, {40, 40}, {30, 40}};
                   FillPoly(4, box);
                 },
                 1, 0, 4 * 11, 11 * 11, 0},
        CostCase{"GetImagePartlyOff", [] { GetImage(-2, 197, 7, 200, g_buffer); }, 1, 0, 0, 0,
                 8 * 3},
        CostCase{"PutImage", [] { PutImage(5, 5, g_buffer, CopyPut); }, 1, 0, 0, 0, 40},
        CostCase{"PutImageCut", [] { PutImage(5, 198, g_buffer, XorPut); }, 1, 0, 0, 0, 20},
        CostCase{"PutImageSkipped", [] { PutImage(311, 5, g_buffer, CopyPut); }, 1, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Records calls as text in the order they arrive, so one comparison checks order and arguments
// together.
struct Seen : Tracer {
  std::vector<std::string> calls;
  std::vector<PointType> points;
  // Starts at a value the test never draws, so a 0 found later proves that the hook ran and read
  // the screen.
  uint8_t pixel_when_seen = 99;
  void fill_poly(uint16_t count, const PointType* p) override {
    calls.push_back("fill_poly " + std::to_string(count));
    // Copied so that the test can look at the points after FillPoly has returned.
    points.assign(p, p + count);
    // (6, 5) lies inside kTriangle and away from its outline, so it changes as soon as the fill is
    // drawn.
    pixel_when_seen = pixel(6, 5);
  }
  void put_pixel(int16_t x, int16_t y, uint16_t c) override {
    calls.push_back("put_pixel " + std::to_string(x) + " " + std::to_string(y) + " " +
                    std::to_string(c));
  }
  void set_color(uint16_t c) override { calls.push_back("set_color " + std::to_string(c)); }
  void set_fill_style(uint16_t p, uint16_t c) override {
    calls.push_back("set_fill_style " + std::to_string(p) + " " + std::to_string(c));
  }
};

TEST(Tracer, SeesEachCallWithItsArgumentsBeforeItDraws) {
  Machine m;
  graph_test::start_tri256();
  Seen seen;
  set_tracer(&seen);
  SetColor(3);
  SetFillStyle(SolidFill, 4);
  // Off the screen and beyond the colour range on purpose: the tracer gets the arguments as given,
  // before any cutting or masking.
  PutPixel(-1, 7, 300);
  FillPoly(3, kTriangle);
  // Detached while seen is still alive; the PutPixel that follows must leave no entry.
  set_tracer(nullptr);
  PutPixel(1, 1, 1);
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"set_color 3", "set_fill_style 1 4",
                                                  "put_pixel -1 7 300", "fill_poly 3"}));
  ASSERT_EQ(seen.points.size(), 3u);
  EXPECT_EQ(seen.points[1].X, 13);
  EXPECT_EQ(seen.points[1].Y, 5);
  // Still 0 when the tracer was called and 4 afterwards, which shows that the call is reported
  // before it draws.
  EXPECT_EQ(seen.pixel_when_seen, 0);
  EXPECT_EQ(pixel(6, 5), 4);
}

}  // namespace
