#include <gtest/gtest.h>

#include "tests/dots/dots_fixture.h"

using namespace dots;

namespace {

using dots_test::Machine;
using dots_test::pixel;

// Every dot but dot 1 (and dot 2 when a test uses it) goes to one spot far from the
// edges, so their erases and draws stay clear of the pixels under test.
void park_other_dots(int16_t from) {
  for (int16_t i = from; i <= DotCount; ++i) {
    DotX[i] = 400;
    DotY[i] = 300;
    DotDx[i] = 1;
    DotDy[i] = 1;
    DotColour[i] = 3;
  }
}

struct Move {
  int16_t x, y, dx, dy;
};

struct BounceCase {
  const char* what;
  Move before, after;
};

// On 640 x 480 the box is (10, 10)-(628, 468).
const BounceCase kBounces[] = {
    {"past the left edge", {12, 100, -3, 1}, {15, 101, 3, 1}},
    {"onto the right edge counts as a hit", {626, 200, 2, -1}, {624, 199, -2, -1}},
    {"onto the left edge counts as a hit", {14, 50, -4, 2}, {18, 52, 4, 2}},
    {"one short of the left edge", {14, 50, -3, 2}, {11, 52, -3, 2}},
    {"one short of the right edge", {624, 60, 3, 1}, {627, 61, 3, 1}},
    {"past the top edge", {300, 13, 4, -4}, {304, 17, 4, 4}},
    {"onto the bottom edge", {200, 466, -2, 2}, {198, 464, -2, -2}},
    {"one short of the bottom edge", {200, 466, -2, 1}, {198, 467, -2, 1}},
    {"both axes in one step", {11, 467, -1, 4}, {12, 463, 1, -4}},
    {"both axes at the far corner", {627, 12, 3, -2}, {624, 14, -3, 2}},
};

TEST(StepDots, BouncesOffTheBoxEdges) {
  Machine m;
  SetUpScene();
  ASSERT_EQ(BoxRight, 628);
  ASSERT_EQ(BoxBottom, 468);
  for (const auto& c : kBounces) {
    SCOPED_TRACE(c.what);
    park_other_dots(2);
    DotX[1] = c.before.x;
    DotY[1] = c.before.y;
    DotDx[1] = c.before.dx;
    DotDy[1] = c.before.dy;
    DotColour[1] = 5;
    platform::graph::PutPixel(c.before.x, c.before.y, 5);

    StepDots();

    EXPECT_EQ(DotX[1], c.after.x);
    EXPECT_EQ(DotY[1], c.after.y);
    EXPECT_EQ(DotDx[1], c.after.dx);
    EXPECT_EQ(DotDy[1], c.after.dy);
    EXPECT_EQ(DotColour[1], 5);
    EXPECT_EQ(pixel(c.before.x, c.before.y), 0) << "old place not erased";
    EXPECT_EQ(pixel(c.after.x, c.after.y), 5) << "new place not drawn";
  }
}

// Dots move one after another, each erased, moved and drawn before the next: a later
// dot leaving a pixel blanks it even though an earlier dot has just arrived there, and
// that dot shows again at its next place.
TEST(StepDots, ALaterDotLeavingAPixelBlanksTheEarlierDotOnIt) {
  Machine m;
  SetUpScene();
  park_other_dots(3);
  DotX[1] = 100, DotY[1] = 100, DotDx[1] = 1, DotDy[1] = 1, DotColour[1] = 9;
  DotX[2] = 101, DotY[2] = 101, DotDx[2] = 2, DotDy[2] = 3, DotColour[2] = 12;

  StepDots();
  EXPECT_EQ(DotX[1], 101);
  EXPECT_EQ(DotY[1], 101);
  EXPECT_EQ(pixel(101, 101), 0);
  EXPECT_EQ(pixel(103, 104), 12);

  StepDots();
  EXPECT_EQ(pixel(101, 101), 0);
  EXPECT_EQ(pixel(102, 102), 9);
  EXPECT_EQ(pixel(105, 107), 12);
}

}  // namespace
