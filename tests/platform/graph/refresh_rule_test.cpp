// The refresh rule of graph.h: a refresh that falls due inside a drawing call sees the
// call done, whole. Each case starts from a busy screen, brings the clock to a
// nanosecond before a refresh and makes one call, whose price brings the refresh due.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/graph/graph_fixture.h"

namespace {

using namespace platform::graph;
using graph_test::Machine;
using graph_test::PrintTo;
namespace core = platform::core;

struct Case {
  std::string name;
  bool traced;  // a tracer watching takes PutPixel off its quick path
  std::function<void()> draw;
  std::function<void()> style = [] {};  // set before the clock is brought up to the refresh
};

// The screen as the first refresh saw it.
struct FirstRefresh : core::RefreshListener {
  std::vector<uint8_t> seen;
  void on_refresh(uint64_t, core::Nanos) override {
    if (!seen.empty()) return;
    const auto& a = platform::vga::adapter();
    seen.assign(a.pixels(), a.pixels() + static_cast<std::size_t>(a.width()) * a.height());
  }
};

std::vector<uint8_t> image_of(int w, int h, uint8_t base) {
  std::vector<uint8_t> buf(4 + static_cast<std::size_t>(w) * h);  // ImageSize's layout
  buf[0] = static_cast<uint8_t>(w - 1);
  buf[2] = static_cast<uint8_t>(h - 1);
  for (std::size_t i = 4; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(base + i);
  return buf;
}

const std::vector<uint8_t> kStrip = image_of(40, 10, 50);
const std::vector<uint8_t> kRows = image_of(320, 3, 90);  // whole rows: the one-copy path
const PointType kTriangle[] = {{10, 10}, {200, 40}, {60, 180}};

class RefreshRule : public testing::TestWithParam<Case> {};

TEST_P(RefreshRule, ARefreshDueInsideACallSeesItDone) {
  Machine m;
  graph_test::start_tri256();
  Tracer quiet;
  if (GetParam().traced) set_tracer(&quiet);
  SetColor(7);
  SetFillStyle(SolidFill, 12);
  GetParam().style();
  auto& a = platform::vga::adapter();
  const std::size_t n = static_cast<std::size_t>(a.width()) * a.height();
  for (std::size_t i = 0; i < n; ++i) a.pixels()[i] = static_cast<uint8_t>(i * 7 % 251 + 1);
  const std::vector<uint8_t> before(a.pixels(), a.pixels() + n);

  core::Clock& clock = core::clock();
  const uint64_t refreshes = clock.refreshes();
  clock.wait(core::refresh_time(refreshes) - clock.now() - 1);
  ASSERT_EQ(clock.refreshes(), refreshes);
  FirstRefresh first;
  clock.add_listener(&first);
  GetParam().draw();
  clock.remove_listener(&first);
  set_tracer(nullptr);

  ASSERT_GT(clock.refreshes(), refreshes) << "the call's price brought no refresh due";
  const std::vector<uint8_t> after(a.pixels(), a.pixels() + n);
  ASSERT_NE(after, before) << "the call drew nothing, so the case shows nothing";
  EXPECT_TRUE(first.seen == after) << "the refresh saw the screen before the call, or half of it";
}

INSTANTIATE_TEST_SUITE_P(
    EveryDrawingCall, RefreshRule,
    testing::Values(
        Case{"PutPixel", false, [] { PutPixel(5, 5, 200); }},
        Case{"PutPixelTraced", true, [] { PutPixel(5, 5, 200); }},
        Case{"Line", false, [] { Line(0, 0, 319, 199); }},
        Case{"ThickDashedLine", false, [] { Line(300, 10, 20, 150); },
             [] { SetLineStyle(3, 0, ThickWidth); }},
        Case{"Rectangle", false, [] { Rectangle(20, 30, 280, 170); }},
        Case{"FillPoly", false, [] { FillPoly(3, kTriangle); }},
        Case{"PutImageStrip", false, [] { PutImage(100, 50, kStrip.data(), XorPut); }},
        Case{"PutImageRows", false, [] { PutImage(0, 60, kRows.data(), CopyPut); }},
        Case{"ClearDevice", false, [] { ClearDevice(); }}),
    [](const testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
