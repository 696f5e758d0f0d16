#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "tests/testkit/testkit.h"
#include "video/video.h"

namespace {

// Memory around the run is filled with a mark no ramp can write (intensities are 0..63).
constexpr RgbTriple kMark{0xAA, 0xBB, 0xCC};

std::array<RgbTriple, 260> marked() {
  std::array<RgbTriple, 260> run;
  run.fill(kMark);
  return run;
}

struct RampCase {
  std::string name;
  RgbTriple from, to;
  int16_t count;
  std::vector<RgbTriple> expected;  // entries 0.. of the run; everything after keeps the mark
};

void PrintTo(const RampCase& c, std::ostream* os) {
  *os << c.name;
}

class MakeGradientTable : public testing::TestWithParam<RampCase> {};

TEST_P(MakeGradientTable, WritesTheRunAndNothingElse) {
  const RampCase& c = GetParam();
  auto run = marked();
  MakeGradient(run[0], c.from, c.to, c.count);
  for (size_t i = 0; i < run.size(); ++i) {
    const RgbTriple want = i < c.expected.size() ? c.expected[i] : kMark;
    EXPECT_EQ(run[i], want) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, MakeGradientTable,
    testing::Values(
        // Entry 4 is 35.5 before rounding; the last step (22 -> 8) is twice the others.
        RampCase{"RedDownInEight",
                 {63, 0, 0},
                 {8, 0, 0},
                 8,
                 {{63, 0, 0},
                  {56, 0, 0},
                  {49, 0, 0},
                  {42, 0, 0},
                  {36, 0, 0},
                  {29, 0, 0},
                  {22, 0, 0},
                  {8, 0, 0}}},
        RampCase{"GreyUpInFour",
                 {10, 10, 10},
                 {50, 50, 50},
                 4,
                 {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {50, 50, 50}}},
        RampCase{
            "FromEqualsTo", {7, 33, 60}, {7, 33, 60}, 5, std::vector<RgbTriple>(5, {7, 33, 60})},
        // Red falls by 15.5 a step (47.5 -> 48), green rises by 2.5 (4.5 -> 5): halves go
        // up whichever way the ramp runs, never to even, never truncated.
        RampCase{"HalvesBothWays",
                 {63, 2, 10},
                 {1, 12, 10},
                 4,
                 {{63, 2, 10}, {48, 5, 10}, {32, 7, 10}, {1, 12, 10}}},
        // Each channel on its own step, one of them falling.
        RampCase{"ChannelsApart",
                 {0, 40, 63},
                 {20, 0, 3},
                 5,
                 {{0, 40, 63}, {4, 32, 51}, {8, 24, 39}, {12, 16, 27}, {20, 0, 3}}},
        RampCase{"ShortestRun", {0, 0, 0}, {30, 60, 9}, 3, {{0, 0, 0}, {10, 20, 3}, {30, 60, 9}}},
        // Two or fewer: not even the ends are written.
        RampCase{"CountTwo", {1, 2, 3}, {4, 5, 6}, 2, {}},
        RampCase{"CountOne", {1, 2, 3}, {4, 5, 6}, 1, {}},
        RampCase{"CountNegative", {1, 2, 3}, {4, 5, 6}, -5, {}}),
    [](const testing::TestParamInfo<RampCase>& info) { return info.param.name; });

TEST(MakeGradient, CountAbove255RunsAs255) {
  const RgbTriple from{0, 63, 5}, to{63, 0, 60};
  auto clamped = marked();
  auto exact = marked();
  MakeGradient(clamped[0], from, to, 300);
  MakeGradient(exact[0], from, to, 255);
  EXPECT_EQ(clamped, exact);
  EXPECT_EQ(clamped[254], to);
  EXPECT_EQ(clamped[255], kMark);
}

TEST(MakeGradient, CountZeroIsDivisionByZero) {
  testkit::TempDir drive;
  platform::reset(testkit::headless_settings(drive.path()));
  testkit::CapturedConsole console;
  auto run = marked();
  EXPECT_EQ(console.err(), "");
  EXPECT_RUN_ERROR(200, "MakeGradient", MakeGradient(run[0], {1, 2, 3}, {4, 5, 6}, 0));
  EXPECT_EQ(run[0], kMark);
}

}  // namespace
