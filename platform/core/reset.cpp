/*
 * Prepares the core for a run and answers what time of day it is. A reset stores the settings,
 * prices the work for their speed, restarts the clock and fixes the start time; the time of day is
 * that start plus the clock's own time. The streams are held apart and survive a reset.
 */
#include <ctime>
#include <iostream>

#include "platform/core/core.h"

namespace platform::core {

void set_settings(const Settings& s);
void set_costs_for_speed(std::optional<double> speed);

namespace {
int64_t g_start_time_of_day = 0;
Streams g_streams{&std::cin, &std::cout, &std::cerr};

int64_t host_time_of_day_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  const int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  return seconds * kSecond + ts.tv_nsec;
}
}  // namespace

void set_streams(Streams s) {
  g_streams = s;
}
Streams streams() {
  return g_streams;
}

int64_t time_of_day_ns() {
  constexpr int64_t kDay = 24LL * 60 * 60 * kSecond;
  return (g_start_time_of_day + clock().now()) % kDay;
}

void reset_core(const Settings& s) {
  set_settings(s);
  set_costs_for_speed(s.speed);
  clock().reset();
  real_pacer() = RealTimePacer();
  if (s.clock == ClockMode::real) clock().set_pacer(&real_pacer());
  // The optional is tested, not its value, so a set time of 0 (midnight) is kept.
  g_start_time_of_day = s.time_of_day_ns ? *s.time_of_day_ns : host_time_of_day_ns();
}

}  // namespace platform::core
