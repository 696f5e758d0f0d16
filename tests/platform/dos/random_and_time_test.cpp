/*
 * Checks the random source and the clock calls on a machine whose time is virtual, so results can
 * be compared exactly. Random draws depend on a seed that a test either sets itself or takes from
 * the time of day through Randomize. Tests that need a certain time or speed power the machine on
 * again with their own settings.
 */
#include <array>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using platform::dos::Random;
using platform::dos::random_seed;
using platform::dos::Randomize;
using platform::dos::set_random_seed;

using RandomSource = DosTest;

TEST_F(RandomSource, StaysBelowNAndGivesZeroForZero) {
  const uint16_t limits[] = {0, 1, 2, 3, 15, 639, 65535};
  for (const uint16_t n : limits) {
    SCOPED_TRACE(n);
    uint16_t highest = 0;
    for (int i = 0; i < 2000; ++i) {
      const uint16_t r = Random(n);
      if (n == 0 || n == 1)
        ASSERT_EQ(r, 0);
      else
        ASSERT_LT(r, n);
      highest = std::max(highest, r);
    }
    // At 639 there are about three draws per value; at 65535 most values never come up in 2000
    // draws, so the top is not expected there.
    if (n >= 2 && n <= 639) {
      EXPECT_EQ(highest, n - 1);  // the top value does come up
    }
  }
}

TEST_F(RandomSource, IsEvenOverSmallRanges) {
  set_random_seed(12345);
  for (const uint16_t n : {3, 7}) {
    SCOPED_TRACE(n);
    std::vector<int> counts(n);
    const int draws = 7000 * n;
    for (int i = 0; i < draws; ++i) ++counts[Random(n)];
    // Each value is due 7000 times, and 350 allows 5 percent either way.
    for (const int c : counts) EXPECT_NEAR(c, 7000, 350);
  }
}

TEST_F(RandomSource, ASeedReplaysItsSequence) {
  set_random_seed(0xC0FFEE);
  std::array<uint16_t, 8> first{};
  for (auto& r : first) r = Random(1000);
  set_random_seed(0xC0FFEE);
  for (const auto r : first) EXPECT_EQ(Random(1000), r);

  set_random_seed(0xC0FFEF);  // a neighbouring seed goes its own way
  int same = 0;
  for (const auto r : first) same += Random(1000) == r;
  // Two of the eight draws may agree by chance.
  EXPECT_LT(same, 3);
}

TEST_F(RandomSource, RandomizeFollowsTheTimeOfDay) {
  auto seeded_at = [&](int64_t time_ns) {
    auto s = testkit::headless_settings(drive_.path());
    s.time_of_day_ns = time_ns;
    power_on(s);
    Randomize();
    // Read in its own statement, since function arguments have no fixed order of evaluation and
    // Random could come first.
    const uint32_t seed = random_seed();
    return std::make_pair(seed, Random(60000));
  };
  constexpr int64_t kNoon = 12LL * 3600 * platform::core::kSecond;
  const auto a = seeded_at(kNoon);
  EXPECT_EQ(seeded_at(kNoon), a);
  // One hundredth of a second is enough to change the seed.
  const auto b = seeded_at(kNoon + platform::core::kSecond / 100);
  EXPECT_NE(b.first, a.first);
  EXPECT_NE(b.second, a.second);

  // Time passed on the virtual clock counts too.
  power_on(testkit::headless_settings(drive_.path()));
  platform::dos::Delay(10);
  Randomize();
  // Delay(10) is the same hundredth of a second, so this equals b only because the default
  // settings start at noon.
  EXPECT_EQ(random_seed(), b.first);
}

using TimeOfDay = DosTest;

TEST_F(TimeOfDay, DelayPassesVirtualTimeWhateverTheSpeed) {
  for (const double speed : {1.0, 4.0}) {
    SCOPED_TRACE(speed);
    auto s = testkit::headless_settings(drive_.path());
    s.speed = speed;
    s.time_of_day_ns = (23LL * 3600 + 59 * 60 + 58) * platform::core::kSecond +
                       970 * platform::core::kSecond / 1000;  // 23:59:58.97
    power_on(s);
    platform::dos::Delay(1250);
    // 1250 ms in nanoseconds, the same at both speeds.
    EXPECT_EQ(platform::core::clock().now(), 1'250'000'000);

    uint16_t h = 99, m = 99, sec = 99, hs = 99;
    platform::dos::GetTime(h, m, sec, hs);
    // 58.97 s plus 1.25 s is 60.22 s, which carries through minutes and hours past midnight to
    // 00:00:00.22.
    EXPECT_EQ((std::array<uint16_t, 4>{h, m, sec, hs}), (std::array<uint16_t, 4>{0, 0, 0, 22}));
  }
}

}  // namespace
