/*
 * Draws small known pictures, reads them into buffers with GetImage, puts them back with PutImage
 * and checks the screen pixel by pixel. A buffer holds two 16-bit words, width - 1 and height - 1
 * with the low byte first, then one byte per pixel, row by row. Each test makes its own Machine
 * and then starts graphics, in that order, before it draws. Tests that put a captured picture back
 * mostly clear the screen in between, so that what they find there came from PutImage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/graph/graph_fixture.h"

namespace {

using namespace platform::graph;
using graph_test::Machine;
using graph_test::pixel;
using graph_test::PrintTo;
using platform::core::AdapterKind;

// An 'F' in red (4) on blue (1), 5 wide and 7 tall, with one odd pixel (9) so that a
// swapped width and height or a flip cannot pass.
const std::vector<std::string> kF = {
    "RRRRB", "RBBBB", "RRRBB", "RBBBB", "RBBBB", "RBBBB", "RBBB9",
};

uint8_t colour_of(char c) {
  return c == 'R' ? 4 : c == 'B' ? 1 : 9;
}

void draw_f(int x0, int y0) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x)
      PutPixel(static_cast<int16_t>(x0 + x), static_cast<int16_t>(y0 + y), colour_of(kF[y][x]));
}

// The buffer starts as 0xEE, so a pixel that GetImage fails to write shows up instead of passing
// for a zero. The corners are inclusive, and ImageSize must be given the same ones as GetImage.
std::vector<uint8_t> Capture(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> buf(ImageSize(x1, y1, x2, y2), 0xEE);
  GetImage(x1, y1, x2, y2, buf.data());
  return buf;
}

TEST(GetImage, StoresTheSizeWordsThenThePixelsRowByRow) {
  Machine m;
  graph_test::start_tri256();
  draw_f(10, 20);
  EXPECT_EQ(ImageSize(10, 20, 14, 26), 4u + 5 * 7);
  const auto buf = Capture(10, 20, 14, 26);
  ASSERT_EQ(buf.size(), 4u + 35);
  EXPECT_EQ(buf[0], 4);  // X2 - X1, low byte first
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(buf[2], 6);  // Y2 - Y1
  EXPECT_EQ(buf[3], 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(buf[4 + y * 5 + x], colour_of(kF[y][x])) << x << "," << y;
}

TEST(GetImage, PixelsOffTheScreenReadZero) {
  Machine m;
  graph_test::start_tri256();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // The four top left pixels become 1, 2, 11, 12 and the four bottom right ones 50, 51, 60,
      // 61, so each value tells which pixel it came from.
      PutPixel(x, y, static_cast<uint16_t>(10 * y + x + 1));
      PutPixel(318 + x, 198 + y, static_cast<uint16_t>(50 + 10 * y + x));
    }
  // Four columns by three rows: row -1 is all zeros, then each row has two zeros for columns -2
  // and -1 before its two real pixels.
  EXPECT_EQ(Capture(-2, -1, 1, 1),
            (std::vector<uint8_t>{3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 11, 12}));
  EXPECT_EQ(Capture(318, 198, 321, 200),
            (std::vector<uint8_t>{3, 0, 2, 0, 50, 51, 0, 0, 60, 61, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Capture(-5, 300, -1, 300), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GetImage, ABackwardRectangleHasNoPixelsAndPutsNothing) {
  Machine m;
  graph_test::start_tri256();
  draw_f(10, 20);
  EXPECT_EQ(ImageSize(14, 26, 10, 20), 4u);
  // Four bytes more than ImageSize asks for, to show that nothing is written after the size words.
  std::vector<uint8_t> buf(8, 0xEE);
  GetImage(14, 26, 10, 20, buf.data());
  // The differences are stored as they are: 10 - 14 = -4 is 0xFFFC and 20 - 26 = -6 is 0xFFFA, low
  // byte first.
  EXPECT_EQ(buf, (std::vector<uint8_t>{0xFC, 0xFF, 0xFA, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}));
  ClearDevice();
  PutImage(0, 0, buf.data(), CopyPut);
  EXPECT_EQ(pixel(0, 0), 0);
  EXPECT_EQ(pixel(319, 199), 0);
}

struct Placement {
  const char* name;
  int x, y;
  int rows;  // of the image that show; 0 when it is skipped
};

class PutImagePlacement : public testing::TestWithParam<Placement> {};

// Compares the whole screen, so a stray pixel anywhere fails as surely as a missing one.
TEST_P(PutImagePlacement, SkippedOrCutAndNothingElseTouched) {
  const Placement& c = GetParam();
  Machine m;
  graph_test::start_tri256();
  draw_f(0, 0);
  const auto buf = Capture(0, 0, 4, 6);
  ClearDevice();
  PutImage(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), buf.data(), CopyPut);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int ix = x - c.x, iy = y - c.y;
      const bool in = ix >= 0 && ix < 5 && iy >= 0 && iy < c.rows;
      ASSERT_EQ(pixel(x, y), in ? colour_of(kF[iy][ix]) : 0) << "at " << x << ", " << y;
    }
}

// Only the bottom is cut. At x = 316 the right column would be 316 + 4 = 320, past 319, so the
// whole image is skipped, as it is for a negative x or y. At y = 196 rows 196 to 199 show, which
// makes 4. With 32767, adding the size goes past the 16-bit range, and a sum that wrapped would
// look like a place on the screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutImagePlacement,
    testing::Values(Placement{"Inside", 100, 50, 7},
                    Placement{"RightColumnOnTheLastOne", 315, 50, 7},
                    Placement{"RightColumnPastGetMaxX", 316, 50, 0},
                    Placement{"FarRight", 32767, 50, 0}, Placement{"XNegative", -1, 50, 0},
                    Placement{"YNegative", 100, -1, 0}, Placement{"BottomRowsCut", 100, 196, 4},
                    Placement{"OnlyTheTopRow", 100, 199, 1},
                    Placement{"BelowTheScreen", 100, 200, 0}, Placement{"FarBelow", 100, 32767, 0},
                    Placement{"CornerCut", 315, 195, 5}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpCase {
  const char* name;
  AdapterKind kind;
  uint16_t op;
  uint8_t screen, image, result;
};

class PutImageOps : public testing::TestWithParam<OpCase> {};

TEST_P(PutImageOps, CombineWithTheScreenInTheModesColours) {
  const OpCase& c = GetParam();
  Machine m(c.kind);
  // The vga cases need all 256 colours, so they take the user driver; the others run in the
  // detected adapter's own mode with fewer colours.
  if (c.kind == AdapterKind::vga)
    graph_test::start_tri256();
  else
    graph_test::start_detected();
  PutPixel(7, 3, c.screen);
  PutPixel(8, 3, c.screen);
  const uint8_t image[] = {1, 0, 0, 0, c.image, 0};  // two wide, the second pixel 0
  PutImage(7, 3, image, c.op);
  EXPECT_EQ(pixel(7, 3), c.result);
  EXPECT_EQ(pixel(6, 3), 0);
  EXPECT_EQ(pixel(7, 4), 0);
}

// The result is cut to the mode's colours: in Xor16, 0x5 ^ 0xFC = 0xF9 leaves 0x9, and in Or2 the
// 0x2 leaves 0. Not stores the inverted image and ignores the screen: ~0x3C = 0xC3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutImageOps,
    testing::Values(OpCase{"Copy", AdapterKind::vga, CopyPut, 0x5A, 0x3C, 0x3C},
                    OpCase{"Xor", AdapterKind::vga, XorPut, 0x5A, 0x3C, 0x66},
                    OpCase{"Or", AdapterKind::vga, OrPut, 0x5A, 0x3C, 0x7E},
                    OpCase{"And", AdapterKind::vga, AndPut, 0x5A, 0x3C, 0x18},
                    OpCase{"Not", AdapterKind::vga, NotPut, 0x5A, 0x3C, 0xC3},
                    OpCase{"Copy16", AdapterKind::ega, CopyPut, 0x5, 0xFC, 0xC},
                    OpCase{"Xor16", AdapterKind::ega, XorPut, 0x5, 0xFC, 0x9},
                    OpCase{"Not16", AdapterKind::ega, NotPut, 0x5, 0x3C, 0x3},
                    OpCase{"Or2", AdapterKind::cga, OrPut, 0x0, 0x2, 0x0},
                    OpCase{"UnknownOpDrawsNothing", AdapterKind::vga, 5, 0x5A, 0x3C, 0x5A}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PutImage, SecondPixelOfTheOpCasesIsItsOwn) {
  // The neighbour of the op test's pixel: copy of 0 clears it, xor of 0 keeps it.
  Machine m;
  graph_test::start_tri256();
  const uint8_t image[] = {1, 0, 0, 0, 0x11, 0};
  PutPixel(8, 3, 0x5A);
  PutImage(7, 3, image, XorPut);
  EXPECT_EQ(pixel(8, 3), 0x5A);
  PutImage(7, 3, image, CopyPut);
  EXPECT_EQ(pixel(8, 3), 0);
  EXPECT_EQ(pixel(7, 3), 0x11);
}

TEST(PutImage, RoundTripOfAScrollerSizedStripShiftedLeft) {
  Machine m;
  graph_test::start_tri256();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 320; ++x) PutPixel(x, 40 + y, static_cast<uint16_t>((x * 7 + y * 3) & 255));
  // The strip leaves out column 0 and is 319 wide, so putting it at x = 0 moves every pixel one to
  // the left. Column 319 is not covered and keeps its old value.
  const auto strip = Capture(1, 40, 319, 55);
  PutImage(0, 40, strip.data(), CopyPut);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 319; ++x)
      ASSERT_EQ(pixel(x, 40 + y), ((x + 1) * 7 + y * 3) & 255) << x << ", " << y;
    ASSERT_EQ(pixel(319, 40 + y), (319 * 7 + y * 3) & 255) << "the last column stays";
  }
  // The rows just above and below the strip must stay blank.
  EXPECT_EQ(pixel(0, 39), 0);
  EXPECT_EQ(pixel(0, 56), 0);
}

}  // namespace
