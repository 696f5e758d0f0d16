#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/dots/dots_fixture.h"

using namespace dots;

namespace {

using dots_test::Box;
using dots_test::kVgaBox;
using dots_test::Machine;
using dots_test::pixel;
using platform::core::AdapterKind;

struct Snapshot {
  std::vector<int16_t> speed_x, speed_y, colour;  // |dx|, |dy|, colour of dots 1..250
};

Snapshot take_snapshot() {
  Snapshot s;
  for (int16_t i = 1; i <= DotCount; ++i) {
    s.speed_x.push_back(static_cast<int16_t>(std::abs(DotDx[i])));
    s.speed_y.push_back(static_cast<int16_t>(std::abs(DotDy[i])));
    s.colour.push_back(DotColour[i]);
  }
  return s;
}

// What must hold between steps: every dot strictly inside the box, velocities in
// +-1..4 that only ever change sign, colours fixed in 1..max(1, MaxColour - 1), and no
// trail: every lit pixel inside the box is the place of a dot of that colour.
void expect_invariants(const Snapshot& start, const Box& box, int top_colour) {
  const int width = platform::vga::adapter().width();
  std::vector<uint32_t> colours_at(static_cast<size_t>(width) * platform::vga::adapter().height());
  for (int16_t i = 1; i <= DotCount; ++i) {
    const size_t n = static_cast<size_t>(i - 1);
    ASSERT_GT(DotX[i], box.left) << "dot " << i;
    ASSERT_LT(DotX[i], box.right) << "dot " << i;
    ASSERT_GT(DotY[i], box.top) << "dot " << i;
    ASSERT_LT(DotY[i], box.bottom) << "dot " << i;
    ASSERT_GE(std::abs(DotDx[i]), 1) << "dot " << i;
    ASSERT_LE(std::abs(DotDx[i]), 4) << "dot " << i;
    ASSERT_GE(std::abs(DotDy[i]), 1) << "dot " << i;
    ASSERT_LE(std::abs(DotDy[i]), 4) << "dot " << i;
    ASSERT_EQ(std::abs(DotDx[i]), start.speed_x[n]) << "dot " << i;
    ASSERT_EQ(std::abs(DotDy[i]), start.speed_y[n]) << "dot " << i;
    ASSERT_EQ(DotColour[i], start.colour[n]) << "dot " << i;
    ASSERT_GE(DotColour[i], 1) << "dot " << i;
    ASSERT_LE(DotColour[i], top_colour) << "dot " << i;
    colours_at[static_cast<size_t>(DotY[i]) * width + DotX[i]] |= 1u << DotColour[i];
  }
  for (int y = box.top + 1; y < box.bottom; ++y)
    for (int x = box.left + 1; x < box.right; ++x) {
      const uint8_t p = pixel(x, y);
      if (p != 0) {
        ASSERT_TRUE(p < 32 && (colours_at[static_cast<size_t>(y) * width + x] & (1u << p)))
            << "colour " << int(p) << " at (" << x << ", " << y << ") is no dot's";
      }
    }
}

TEST(Dots, On640x480x16TheBoxAndTheDotsFollowTheScreen) {
  Machine m;
  SetUpScene();
  EXPECT_EQ(MaxX, 639);
  EXPECT_EQ(MaxY, 479);
  EXPECT_EQ(MaxColour, 15);
  EXPECT_EQ(BoxLeft, 10);
  EXPECT_EQ(BoxTop, 10);
  EXPECT_EQ(BoxRight, 628);
  EXPECT_EQ(BoxBottom, 468);
  // Nothing is erased while the scene is set up: every dot shows.
  for (int16_t i = 1; i <= DotCount; ++i) EXPECT_NE(pixel(DotX[i], DotY[i]), 0) << "dot " << i;
}

TEST(Dots, InvariantsHoldAfterEveryStepAndTheBorderStaysIntact) {
  Machine m;
  SetUpScene();
  const Snapshot start = take_snapshot();
  expect_invariants(start, kVgaBox, 14);
  for (int step = 1; step <= 300; ++step) {
    SCOPED_TRACE("after step " + std::to_string(step));
    StepDots();
    expect_invariants(start, kVgaBox, 14);
    if (HasFatalFailure()) return;
  }
  // Outside the box's inside: the ten lines and the blank margins, pixel for pixel. The
  // right and bottom margins are one wider than the left and top ones.
  const auto& a = platform::vga::adapter();
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const int want = dots_test::border_colour(kVgaBox, x, y);
      if (want >= 0) {
        ASSERT_EQ(pixel(x, y), want) << "at (" << x << ", " << y << ")";
      }
    }
}

// The scene's random values are drawn dot by dot: dx, dy (both again while either is
// 0), x, y, colour. Replaying the seed StartGraphics takes from the time of day gives
// the table back.
TEST(Dots, SceneDrawsItsRandomValuesInOrderAndRedrawsZeroVelocities) {
  Machine m;
  platform::dos::Randomize();
  const uint32_t seed = platform::dos::random_seed();
  platform::reset(m.settings);
  SetUpScene();

  using platform::dos::Random;
  platform::dos::set_random_seed(seed);
  int redraws = 0;
  for (int16_t i = 1; i <= DotCount; ++i) {
    SCOPED_TRACE("dot " + std::to_string(i));
    int dx = 0, dy = 0;
    for (bool first = true; dx == 0 || dy == 0; first = false) {
      if (!first) ++redraws;
      dx = Random(9) - 4;
      dy = Random(9) - 4;
    }
    ASSERT_EQ(DotDx[i], dx);
    ASSERT_EQ(DotDy[i], dy);
    ASSERT_EQ(DotX[i], 11 + Random(617));
    ASSERT_EQ(DotY[i], 11 + Random(457));
    ASSERT_EQ(DotColour[i], 1 + Random(14));
  }
  EXPECT_GT(redraws, 0) << "the fixture never drew a zero velocity; pick another time";
}

TEST(Dots, ATwoColourScreenGivesEveryDotColourOne) {
  Machine m(AdapterKind::cga, "CGA.BGI");
  SetUpScene();
  ASSERT_EQ(MaxColour, 1);
  const Box box{10, 10, MaxX - 11, MaxY - 11};
  const Snapshot start = take_snapshot();
  for (int16_t i = 1; i <= DotCount; ++i) EXPECT_EQ(DotColour[i], 1) << "dot " << i;
  for (int step = 1; step <= 300; ++step) {
    StepDots();
    expect_invariants(start, box, 1);
    if (HasFatalFailure()) return;
  }
}

// Records when the pixels were put and when the mode changed, in virtual time.
struct Watcher : platform::graph::Tracer, platform::vga::ModeListener {
  void put_pixel(int16_t, int16_t, uint16_t) override {
    ++pixels;
    if (platform::core::clock().now() != 0) ++pixels_after_start;
  }
  void before_mode_change() override { mode_changes.push_back(platform::core::clock().now()); }
  long pixels = 0, pixels_after_start = 0;
  std::vector<platform::core::Nanos> mode_changes;
};

// Drawing free, so only the program's own pause takes time: the 300 steps run back to
// back, then the still picture stands 3000 ms before graphics close.
TEST(Dots, MainLineRunsThreeHundredStepsThenHoldsThePictureThreeSeconds) {
  Machine m;
  m.settings.speed.reset();
  platform::reset(m.settings);
  Watcher w;
  platform::graph::set_tracer(&w);
  platform::vga::adapter().add_mode_listener(&w);

  DotsMain();

  platform::vga::adapter().remove_mode_listener(&w);
  EXPECT_EQ(w.pixels, 250 + 300 * 2 * 250);
  EXPECT_EQ(w.pixels_after_start, 0) << "a pause among the steps";
  EXPECT_EQ(platform::core::clock().now(), 3 * platform::core::kSecond);
  ASSERT_FALSE(w.mode_changes.empty());
  EXPECT_EQ(w.mode_changes.back(), 3 * platform::core::kSecond) << "graphics closed early";
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

}  // namespace
