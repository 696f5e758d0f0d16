// The core's state and its reset.
#include <ctime>

#include "platform/core/core.h"
#include "platform/core/core_state.h"

namespace platform::core {

namespace {

// Nanoseconds since local midnight: 01:02:03 gives (1 * 60 + 2) * 60 + 3 = 3723 seconds, scaled by
// kSecond, plus the clock's fraction of a second.
int64_t host_time_of_day_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  const int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  return seconds * kSecond + ts.tv_nsec;
}

}  // namespace

// Built on the first call, so code that runs during static initialisation can use it too.
detail::State& detail::state() {
  static State s;
  return s;
}

const Settings& settings() {
  return detail::state().settings;
}

const Costs& costs() {
  return detail::state().costs;
}

// Speed, costs and the clock's pixel price change together, since the last two derive from the
// first; unlike reset_core, this does not reset the clock.
void set_speed(std::optional<double> speed) {
  detail::State& state = detail::state();
  state.settings.speed = speed;
  state.costs = detail::costs_at(speed);
  state.clock.set_pixel_price(state.costs.call + state.costs.pixel);
}

Clock& clock() {
  return detail::state().clock;
}

RealTimePacer& real_pacer() {
  return detail::state().real_pacer;
}

// Wraps at midnight: a start at 23:59:59 and 2 seconds on the clock give 00:00:01.
int64_t time_of_day_ns() {
  constexpr int64_t kDay = 24LL * 60 * 60 * kSecond;
  return (detail::state().start_time_of_day + clock().now()) % kDay;
}

void reset_core(const Settings& s) {
  detail::State& state = detail::state();
  state.settings = s;
  state.costs = detail::costs_at(s.speed);
  state.clock.reset();
  state.clock.set_pixel_price(state.costs.call + state.costs.pixel);
  // Assigned in place, so the address given to the clock below stays valid across resets.
  state.real_pacer = RealTimePacer();
  if (s.clock == ClockMode::real) state.clock.set_pacer(&state.real_pacer);
  if (s.start_ns) state.clock.set_start(*s.start_ns);
  state.start_time_of_day = s.time_of_day_ns ? *s.time_of_day_ns : host_time_of_day_ns();
}

}  // namespace platform::core
