/*
 * Drives the virtual clock by hand and checks its refresh ticks, its cost scaling and its time of
 * day. Each test first calls reset_core with a chosen speed, since clock, prices and time of day
 * are shared state, and then moves time on with wait, which needs no real time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/core.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform::core;
using platform::core::clock;  // not the C library's

struct Recorder : RefreshListener {
  std::vector<std::pair<uint64_t, Nanos>> seen;
  Nanos clock_at_refresh = -1;
  void on_refresh(uint64_t index, Nanos at) override {
    seen.emplace_back(index, at);
    clock_at_refresh = clock().now();
  }
};

Settings at_speed(std::optional<double> speed) {
  Settings s = testkit::headless_settings("/");
  s.speed = speed;
  return s;
}

TEST(Clock, RefreshesFallEvery70086thOfASecondWithoutDrift) {
  reset_core(at_speed(1.0));
  Recorder r;
  clock().add_listener(&r);
  clock().wait(kSecond);  // one call spanning many refreshes still shows each one
  // At 70.086 refreshes a second, 70 whole periods fit into one second.
  ASSERT_EQ(r.seen.size(), 70u);
  EXPECT_EQ(r.seen.front().first, 1u);
  EXPECT_EQ(r.seen.front().second, refresh_time(1));
  // 10^12 / 70086 is 14268184.8, and the fraction is dropped. Times are worked out from the index,
  // so such fractions do not add up over a long run.
  EXPECT_EQ(refresh_time(1), 14'268'184);
  // A long run keeps to the rate: refresh 70086 falls at exactly 1000 s.
  EXPECT_EQ(refresh_time(70086), 1000 * kSecond);
  // The recorder is a local, so it must leave the clock's listeners before it is destroyed.
  clock().remove_listener(&r);
}

TEST(Clock, ChargesAreScaledBySpeedAndPausesAreNot) {
  reset_core(at_speed(1.0));
  const Nanos at1 = costs().image_pixel;
  reset_core(at_speed(2.0));
  EXPECT_EQ(costs().image_pixel * 2, at1);
  reset_core(at_speed(0.5));
  EXPECT_EQ(costs().image_pixel, at1 * 2);
  reset_core(at_speed(std::nullopt));
  EXPECT_EQ(costs().image_pixel, 0);
  EXPECT_EQ(costs().dac_register, 0);
  clock().wait(3 * kSecond);
  EXPECT_EQ(clock().now(), 3 * kSecond);
}

TEST(Clock, TimeOfDayRunsOnWithVirtualTimeAndWrapsAtMidnight) {
  Settings s = at_speed(1.0);
  s.time_of_day_ns = (23LL * 3600 + 59 * 60 + 59) * kSecond;
  reset_core(s);
  EXPECT_EQ(time_of_day_ns(), *s.time_of_day_ns);
  clock().wait(2 * kSecond);
  // 23:59:59 plus two seconds is one second past midnight.
  EXPECT_EQ(time_of_day_ns(), kSecond);
}

}  // namespace
