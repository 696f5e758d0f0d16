// The cost model on virtual time: VGADEMO_SPEED scales every drawing cost and no pause,
// and at speed 1 the scroller makes about 70 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "scroller/scroller.h"
#include "tests/testkit/testkit.h"
#include "video/video.h"

using namespace scroller;

namespace {

using namespace platform;
using namespace platform::graph;

// The prices are worked out from the settings at reset, so each speed needs its own reset_core. It
// returns a copy, which keeps the prices at speed 1 at hand while other speeds are tried.
core::Costs costs_at(std::optional<double> speed) {
  auto s = testkit::headless_settings(testkit::bundled_disk());
  s.speed = speed;
  core::reset_core(s);
  return core::costs();
}

TEST(CostModel, SpeedDividesEveryPriceAndMaxMakesDrawingFree) {
  const core::Costs one = costs_at(1.0);
  // Lists the prices in a fixed order so that two models can be compared index by index. A price
  // missing from this list goes unchecked.
  const auto fields = [](const core::Costs& c) {
    return std::vector<core::Nanos>{c.call,        c.pixel,        c.line_pixel, c.fill_pixel,
                                    c.image_pixel, c.dac_register, c.bios_call};
  };
  // A price of zero would pass each scaling check below, so zeros are ruled out first.
  for (core::Nanos v : fields(one)) EXPECT_GT(v, 0);
  for (const double speed : {2.0, 0.5, 3.0, 0.25}) {
    SCOPED_TRACE(speed);
    const auto at = fields(costs_at(speed)), ref = fields(one);
    for (size_t i = 0; i < ref.size(); ++i)
      EXPECT_EQ(at[i], std::llround(static_cast<double>(ref[i]) / speed)) << "price " << i;
  }
  for (core::Nanos v : fields(costs_at(std::nullopt))) EXPECT_EQ(v, 0);
}

// Virtual time of a little of every kind of work, and a 100 ms pause.
core::Nanos workload(std::optional<double> speed, const testkit::TempDir& drive) {
  auto s = testkit::headless_settings(drive.path());
  s.speed = speed;
  // -1 shows that the body never reached its end.
  core::Nanos took = -1;
  const int code = run_with(s, "costs", [&] {
    int16_t driver = Detect, mode = 0;
    DetectGraph(driver, mode);
    InitGraph(driver, mode, "");
    // The clock is read after InitGraph and again before CloseGraph, so only the work in between
    // is measured.
    const core::Nanos start = core::clock().now();
    for (int16_t i = 0; i < 100; ++i) PutPixel(i, 2 * i, 5);
    Line(0, 0, 639, 479);
    Rectangle(10, 10, 300, 100);
    SetFillStyle(SolidFill, 3);
    const PointType triangle[] = {{20, 20}, {600, 50}, {200, 400}};
    FillPoly(3, triangle);
    // Both corners are included, so 0..99 by 0..49 is an image of 100 x 50 pixels.
    std::vector<uint8_t> image(ImageSize(0, 0, 99, 49));
    GetImage(0, 0, 99, 49, image.data());
    PutImage(10, 300, image.data(), CopyPut);
    const std::vector<uint8_t> table(768, 21);
    // BIOS video function 0x1012 loads a block of DAC registers: bx is the first, cx the count,
    // and the table holds three bytes for each, 256 * 3 = 768.
    vga::Registers r{.ax = 0x1012, .bx = 0, .cx = 256, .dx = 0, .es_dx = table.data()};
    vga::Intr(0x10, r);
    dos::Delay(100);
    took = core::clock().now() - start;
    CloseGraph();
  });
  EXPECT_EQ(code, 0);
  return took;
}

TEST(CostModel, DrawingTimeScalesWithSpeedAndPausesDoNot) {
  testkit::TempDir drive;
  drive.copy_from_disk("VGA.BGI");
  constexpr core::Nanos kPause = 100'000'000;
  // The pause is the one part that speed must not scale, so it is taken off before the times are
  // compared.
  const core::Nanos drawing = workload(1.0, drive) - kPause;
  ASSERT_GT(drawing, 1'000'000) << "the workload should cost something at speed 1";
  for (const double speed : {2.0, 0.5, 4.0}) {
    SCOPED_TRACE(speed);
    const double expected = static_cast<double>(drawing) / speed;
    // Each price is rounded to a whole nanosecond, so the sum can stray a little from the exact
    // quotient; 1% leaves room for that.
    EXPECT_NEAR(static_cast<double>(workload(speed, drive) - kPause), expected, expected * 0.01);
  }
  // With drawing free, only the pause is left, to the nanosecond.
  EXPECT_EQ(workload(std::nullopt, drive), kPause);
}

TEST(CostModel, AtSpeedOneTheScrollerMakesAboutSeventyFramesASecond) {
  testkit::TempDir drive;
  drive.copy_from_disk("zq");
  drive.copy_from_disk("Chars.bin");
  std::vector<core::Nanos> frames;
  core::Nanos start_up = 0, loop = 0, end = 0;
  const int code = run_with(testkit::headless_settings(drive.path()), "scroller", [&] {
    // Video support starts before the scroller, and the clock reading after both marks where the
    // frame loop begins.
    VideoSupportStartUp();
    ScrollerStartUp();
    start_up = core::clock().now();
    do {
      const core::Nanos before = core::clock().now();
      DrawFrame();
      frames.push_back(core::clock().now() - before);
    } while (FrameNo <= FrameCount);
    loop = core::clock().now() - start_up;
    ScrollerEnd();
    // Taking off start-up and loop leaves the time spent in ScrollerEnd alone, expected to be 3
    // seconds within 10 ms.
    end = core::clock().now() - start_up - loop;
  });
  ASSERT_EQ(code, 0);
  ASSERT_EQ(frames.size(), 2311u);
  // 2311 frames at 70.086 a second take 32.97 seconds.
  EXPECT_NEAR(static_cast<double>(loop) / core::kSecond, 33.0, 0.5);
  // The common frame, one column at speed 1, is one refresh period.
  std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
  const double period = 1e9 / 70.086;
  // The middle value is used rather than the mean, so a few dearer frames do not count. The period
  // is about 14.27 ms and the tolerance about 0.07 ms.
  EXPECT_NEAR(static_cast<double>(frames[frames.size() / 2]), period, period * 0.005);
  EXPECT_LT(start_up, core::kSecond / 10);
  EXPECT_NEAR(static_cast<double>(end) / core::kSecond, 3.0, 0.01);
}

}  // namespace
