// Which refreshes a presenter shows, against a display clock the test controls; and the
// pause and fast-forward state behind the title.
#include "platform/screen/live/live.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "platform/core/core.h"
#include "tests/testkit/testkit.h"

namespace {

namespace pc = platform::screen::pacing;
using namespace std::chrono_literals;
using pc::Steady;

TEST(RunState, TitleNamesTheSpeedFastForwardAndPause) {
  struct Case {
    std::optional<double> speed;
    bool fast, paused;
    const char* title;
  };
  const Case cases[] = {
      {1.0, false, false, "dots"},
      {2.0, false, false, "dots (speed 2)"},
      {0.5, true, false, "dots (speed 0.5, 8x)"},
      {std::nullopt, false, false, "dots (speed max)"},
      {1.0, true, true, "dots (8x, paused)"},
      {1.0, false, true, "dots (paused)"},
  };
  for (const Case& c : cases) {
    pc::RunState s("dots", c.speed);
    if (c.fast) {
      EXPECT_TRUE(s.set_fast_forward(true));
    }
    if (c.paused) s.toggle_pause();
    EXPECT_EQ(s.title(), c.title);
    EXPECT_EQ(platform::core::real_pacer().rate(), c.fast ? 8.0 : 1.0);
    EXPECT_EQ(s.set_fast_forward(false), c.fast) << "only a change is news for the title";
    EXPECT_EQ(platform::core::real_pacer().rate(), 1.0);
  }
}

// One run of emulated refreshes against a display: refresh k is due at k / 70.086 s (at
// `rate`), display refresh j comes at `offset` + j * `display` and shows what was
// presented before it; a present blocks until the display refresh it makes, and returns
// `latency` (plus up to `jitter`) after it.
struct Display {
  Steady::duration period;
  Steady::duration reported = period;  // what the display mode says
  Steady::duration offset = 3ms;
  Steady::duration latency = 100us;
  Steady::duration jitter = 0us;
};

struct Outcome {
  std::map<int64_t, uint64_t> shown;  // display refresh -> newest refresh it shows
  std::vector<Steady::time_point> presents;
  uint64_t refreshes = 0;
};

Outcome simulate(const Display& d, double seconds, double rate = 1.0, bool vsync = true) {
  const Steady::time_point origin{1h};
  pc::RefreshPacing pacing(
      true, vsync ? std::optional(pc::DisplayClock(d.reported, origin)) : std::nullopt);
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> jitter(0, d.jitter.count());
  const auto display_at = [&](int64_t j) { return origin + d.offset + j * d.period; };
  Outcome run;
  Steady::time_point now = origin;
  for (uint64_t k = 1; static_cast<double>(k) / 70.086 / rate < seconds; ++k) {
    const auto due = origin + std::chrono::duration_cast<Steady::duration>(
                                  pc::kRefreshPeriod * static_cast<double>(k) / rate);
    now = std::max(now, due);
    ++run.refreshes;
    const auto next_due = origin + std::chrono::duration_cast<Steady::duration>(
                                       pc::kRefreshPeriod * static_cast<double>(k + 1) / rate);
    if (pacing.on_refresh(now, rate, next_due) != pc::Step::present) continue;
    run.presents.push_back(now);
    // The picture takes 200 us to draw and send; it is on the first display refresh after.
    const auto ready = now + 200us;
    int64_t j = (ready - origin - d.offset) / d.period;
    if (display_at(j) < ready) ++j;
    run.shown[j] = k;
    const auto submitted = now;
    if (vsync) now = display_at(j) + d.latency + Steady::duration(jitter(random));
    pacing.presented(submitted, now);
  }
  return run;
}

// New refreshes seen at each display refresh after the first second.
std::vector<uint64_t> steps(const Outcome& run, const Display& d) {
  std::vector<uint64_t> out;
  const int64_t first = 1s / d.period, last = run.shown.rbegin()->first;
  uint64_t previous = std::prev(run.shown.upper_bound(first))->second;
  for (int64_t j = first + 1; j <= last; ++j) {
    const uint64_t now = std::prev(run.shown.upper_bound(j))->second;
    out.push_back(now - previous);
    previous = now;
  }
  return out;
}

TEST(RefreshPacing, WithVsyncEachDisplayRefreshShowsTheNewestRefreshEvenly) {
  struct Case {
    const char* what;
    Display display;
  };
  const Case cases[] = {
      {"60 Hz", {16'666'667ns}},
      {"60 Hz, late and uneven returns", {16'666'667ns, 16'666'667ns, 9ms, 800us, 1500us}},
      {"59.94 Hz", {16'683'350ns, 16'683'350ns, 0ms}},
      {"59.94 Hz said to be 60", {16'683'350ns, 16'666'667ns, 0ms}},
      {"50 Hz", {20ms, 20ms, 7ms}},
      {"75 Hz", {13'333'333ns}},
      {"144 Hz", {6'944'444ns}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = simulate(c.display, 10);
    const std::vector<uint64_t> seen = steps(run, c.display);
    ASSERT_GT(seen.size(), 100u);
    const double per_display = 70.086 * std::chrono::duration<double>(c.display.period).count();
    int twice = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
      // Never more than the display's share rounded up, never less than it rounded down.
      EXPECT_LE(seen[i], static_cast<uint64_t>(std::ceil(per_display))) << "at " << i;
      EXPECT_GE(seen[i], static_cast<uint64_t>(std::floor(per_display))) << "at " << i;
      if (i > 0 && per_display < 2 && seen[i] == 2 && seen[i - 1] == 2) ++twice;
    }
    EXPECT_EQ(twice, 0) << "two new refreshes twice in a row: a burst, not an even skip";
    // What each display refresh shows is the newest refresh due by then, give or take
    // the lead and the present's return.
    const auto slack = pc::RefreshPacing::kLead + c.display.latency + c.display.jitter;
    int stale = 0;
    for (const auto& [j, k] : run.shown) {
      const auto at = Steady::time_point{1h} + c.display.offset + j * c.display.period;
      const auto next_due = Steady::time_point{1h} + std::chrono::duration_cast<Steady::duration>(
                                                         pc::kRefreshPeriod * (k + 1.0));
      if (j > 60 && next_due <= at - slack) ++stale;
    }
    EXPECT_EQ(stale, 0) << "display refreshes that show an older refresh than they could";
    // No display refresh is given two presents, and the ones seen keep their share.
    EXPECT_LE(run.presents.size(), run.shown.size() + 1);
    uint64_t total = 0;
    for (const uint64_t s : seen) total += s;
    EXPECT_NEAR(static_cast<double>(total) / seen.size(), per_display, 0.01);
  }
}

TEST(RefreshPacing, WithVsyncFastForwardShowsOnePerDisplayRefresh) {
  const Display d{16'666'667ns};
  const Outcome run = simulate(d, 5, 8.0);
  const std::vector<uint64_t> seen = steps(run, d);
  ASSERT_GT(seen.size(), 100u);
  for (const uint64_t s : seen) {
    EXPECT_GE(s, 9u);  // 8 x 70 on 60: 9 or 10 new each time
    EXPECT_LE(s, 10u);
  }
  EXPECT_LE(run.presents.size(), run.shown.size() + 1);
}

TEST(RefreshPacing, WithoutVsyncEveryRefreshAtRateOneElseOnePerRefreshPeriod) {
  const Display d{16'666'667ns};
  const Outcome normal = simulate(d, 2, 1.0, false);
  EXPECT_EQ(normal.presents.size(), normal.refreshes);
  const Outcome fast = simulate(d, 2, 8.0, false);
  ASSERT_GT(fast.presents.size(), 100u);
  for (size_t i = 1; i < fast.presents.size(); ++i)
    EXPECT_GE(fast.presents[i] - fast.presents[i - 1], pc::kRefreshPeriod);
  // One in every eight or nine of the refreshes that come 8 times as fast.
  EXPECT_GE(fast.presents.size(), 2 * 70 * 8 / 9 - 2);
}

TEST(RefreshPacing, EventsAreTakenEveryFewMillisecondsWhileNothingIsPresented) {
  pc::RefreshPacing pacing(false, std::nullopt);
  Steady::time_point t{1h};
  EXPECT_EQ(pacing.on_refresh(t, 1.0), pc::Step::present);
  pacing.presented(t, t);
  int events = 0, presents = 0;
  // Refreshes every 0.5 ms on the virtual clock for one refresh period.
  for (int i = 1; i <= 28; ++i) {
    t += 500us;
    switch (pacing.on_refresh(t, 1.0)) {
      case pc::Step::present:
        ++presents;
        pacing.presented(t, t);
        break;
      case pc::Step::events:
        ++events;
        pacing.took_events(t);
        break;
      case pc::Step::nothing:
        break;
    }
  }
  EXPECT_EQ(presents, 0);
  EXPECT_EQ(events, 7);  // one in four: every 2 ms of the 14 ms
}

}  // namespace

namespace {

// VGADEMO_RATE=display: the whole number of display refreshes that brings the rate
// nearest 70.086 Hz, and the speed that makes.
TEST(DisplayRate, TheWholeNumberNearestTheEmulatedRate) {
  struct Case {
    double hz;
    int per_refresh;
    double speed;
  };
  const Case cases[] = {
      {60, 1, 0.8561}, {59.94, 1, 0.8552}, {75, 1, 1.0701}, {100, 2, 0.7134},
      {120, 2, 0.8561}, {144, 2, 1.0273}, {165, 2, 1.1771}, {240, 3, 1.1414},
      {30, 1, 0.4280},  // slower than the emulated rate: each refresh once, at half speed
  };
  for (const Case& c : cases) {
    const auto period =
        std::chrono::duration_cast<pc::Steady::duration>(std::chrono::duration<double>(1 / c.hz));
    const pc::DisplayRate r = pc::display_rate(period);
    EXPECT_EQ(r.per_refresh, c.per_refresh) << c.hz << " Hz";
    EXPECT_NEAR(r.speed, c.speed, 1e-4) << c.hz << " Hz";
    EXPECT_NEAR(r.hz, c.hz, 1e-4) << c.hz << " Hz";  // a period in whole nanoseconds
  }
}

}  // namespace
