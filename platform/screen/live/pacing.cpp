#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/core.h"
#include "platform/screen/live/pacing.h"

namespace platform::screen::pacing {

const Steady::duration kRefreshPeriod = std::chrono::duration_cast<Steady::duration>(
    std::chrono::nanoseconds(core::kSecond * 1000 / core::kRefreshMilliHertz));

namespace {
std::string speed_text(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", speed);
  return text;
}
}  // namespace

DisplayRate display_rate(Steady::duration display_period) {
  DisplayRate r;
  if (display_period <= Steady::duration::zero()) return r;
  r.hz = 1.0 / std::chrono::duration<double>(display_period).count();
  const double emulated = core::kRefreshMilliHertz / 1000.0;
  const auto error = [&](int n) { return std::abs(r.hz / n - emulated); };
  while (error(r.per_refresh + 1) < error(r.per_refresh)) ++r.per_refresh;
  r.speed = r.hz / r.per_refresh / emulated;
  return r;
}

void RunState::follow_display(DisplayRate rate) {
  display_ = rate;
  core::real_pacer().set_rate(fast_forward_ ? kFastForwardRate * rate.speed : rate.speed);
}

std::string RunState::title() const {
  std::vector<std::string> notes;
  if (!speed_)
    notes.push_back("speed max");
  else if (*speed_ != 1.0)
    notes.push_back("speed " + speed_text(*speed_));
  if (display_) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g Hz: speed %.2f", std::round(display_->hz * 100) / 100,
                  display_->speed);
    std::string note = text;
    // "speed 1.00" is "speed 1", "0.90" is "0.9".
    while (note.back() == '0') note.pop_back();
    if (note.back() == '.') note.pop_back();
    notes.push_back(note);
  }
  if (fast_forward_) notes.push_back(speed_text(kFastForwardRate) + "x");
  if (paused_) notes.push_back("paused");
  std::string title = program_;
  for (size_t i = 0; i < notes.size(); ++i) title += (i == 0 ? " (" : ", ") + notes[i];
  if (!notes.empty()) title += ")";
  return title;
}

bool RunState::scale_speed(double factor) {
  if (!speed_) return false;
  const double next = std::clamp(*speed_ * factor, kSlowestSpeed, kFastestSpeed);
  if (next == *speed_) return false;
  speed_ = next;
  core::set_speed(speed_);
  return true;
}

void RunState::resumed() const {
  core::real_pacer().resync();
}

bool RunState::set_fast_forward(bool on) {
  if (on == fast_forward_) return false;
  fast_forward_ = on;
  core::real_pacer().set_rate(on ? kFastForwardRate * base_rate() : base_rate());
  return true;
}

Steady::time_point DisplayClock::next_after(Steady::time_point t) const {
  if (period_ <= Steady::duration::zero()) return t;
  const auto since = t - phase_;
  auto periods = since / period_;
  if (since >= Steady::duration::zero()) ++periods;  // strictly after t
  return phase_ + periods * period_;
}

void DisplayClock::presented(Steady::time_point submitted, Steady::time_point returned) {
  // A present that did not wait says nothing of when the display refreshes.
  if (returned - submitted < period_ / 4) return;
  if (!locked_ || period_ <= Steady::duration::zero()) {
    phase_ = returned;
    locked_ = true;
    return;
  }
  // The error against the nearest display refresh of the grid. A present returns after
  // its display refresh, never before, and sometimes late: the grid moves at once to an
  // earlier return, and only slowly to later ones (a display a little slower than it
  // says it is).
  auto error = (returned - phase_) % period_;
  if (error < Steady::duration::zero()) error += period_;
  if (error > period_ / 2) error -= period_;
  // Far off the grid: a present that was slow rather than waiting, unless they all are
  // now (the display has moved): then the grid starts again from here.
  if (error > period_ / 8 || error < -period_ / 8) {
    if (++misses_ >= kMissesToRelock) locked_ = false, misses_ = 0;
    return;
  }
  misses_ = 0;
  phase_ += error < Steady::duration::zero() ? error / 2 : error / 8;
}

Step RefreshPacing::on_refresh(Steady::time_point now, double rate,
                               std::optional<Steady::time_point> next_due) {
  const auto since_refresh = now - last_refresh_;
  const bool first = last_refresh_ == Steady::time_point{};
  last_refresh_ = now;
  const auto since_present = now - last_present_;
  bool present = false;
  if (real_clock_ && following(rate)) {
    present = true;
  } else if (!display_) {
    present = (real_clock_ && rate == 1.0) || since_present >= kRefreshPeriod;
  } else {
    // When the next refresh will come: the pacer's moment for it on the real clock (not
    // a period from now: a present that blocked has made this one late), after the last
    // gap on the virtual one.
    const auto next_refresh =
        real_clock_ && next_due ? std::max(*next_due, now) : now + since_refresh;
    // The display refresh this one can still make, and whether the next refresh will be
    // too late for it: then this is the newest that display refresh can show. And never a
    // display period and a half with nothing new, when refreshes come in bursts on the
    // virtual clock.
    const auto target = display_->next_after(now + kLead);
    present = first || next_refresh > target - kLead || since_present >= display_->period() * 3 / 2;
  }
  if (present) return Step::present;
  // At the emulated PC's own pace every refresh takes the events, so a key acts at the
  // next refresh even in the burst that catches up after a hold-up; faster, every few ms.
  const bool own_pace = real_clock_ && rate == 1.0;
  return own_pace || now - last_events_ >= kEventPeriod ? Step::events : Step::nothing;
}

std::optional<Steady::time_point> RefreshPacing::next_due(double rate) const {
  if (!real_clock_ || !following(rate)) return std::nullopt;
  const Steady::duration period = display_->period();
  return display_->next_after(last_submitted_) + per_refresh_ * period - period / 2;
}

void RefreshPacing::presented(Steady::time_point submitted, Steady::time_point returned) {
  last_submitted_ = submitted;
  last_present_ = returned;
  last_events_ = returned;
  if (display_) display_->presented(submitted, returned);
}

}  // namespace platform::screen::pacing
