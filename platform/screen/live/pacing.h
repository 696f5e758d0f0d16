// What the live screen decides without knowing how a back end draws: the pause, speed and
// fast-forward state and the title that shows it, and which refreshes to put on the
// display. Part of live.h, the room's face: include that.
//
// Time here is the steady clock's, passed in, so tests can drive a display of their own.
//
// Which refreshes are shown:
//   - Without vsync, on the real clock at rate 1: every refresh, at its moment (the real
//     pacer has brought real time up to it). Fast-forwarding or on the virtual clock:
//     at most one per refresh period of real time.
//   - With vsync: the display shows one picture per display refresh, and each display
//     refresh shows the newest refresh due by then. A refresh is presented when the next
//     one will not be due before the coming display refresh; presenting blocks until that
//     display refresh, so the display's clock only decides which refreshes are seen, and
//     virtual time still follows the real pacer.
//   - Following the display (VGADEMO_RATE=display): every refresh, each due half a display
//     refresh before the display refresh it is to be shown at, a whole number of display
//     refreshes after the last; the virtual clock runs at the rate that makes.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace platform::screen::pacing {

using Steady = std::chrono::steady_clock;

inline constexpr double kFastForwardRate = 8.0;
// One emulated refresh, 1 / 70.086 s.
extern const Steady::duration kRefreshPeriod;
// Events are taken at least this often while refreshes go unshown (at every refresh at
// the emulated PC's own pace).
inline constexpr Steady::duration kEventPeriod = std::chrono::milliseconds(2);

// VGADEMO_RATE=display: each emulated refresh held for `per_refresh` display refreshes,
// the whole number that brings the rate nearest the emulated 70.086 Hz (1 at 60 and 75 Hz,
// 2 at 120, 144 and 165 Hz); the virtual clock then runs at `speed`, the display's rate
// over per_refresh over 70.086.
struct DisplayRate {
  double hz = 0;
  int per_refresh = 1;
  double speed = 1;
};
DisplayRate display_rate(Steady::duration display_period);

// The speeds [ and ] reach: the setting's lowest, and as far again the other way.
inline constexpr double kSlowestSpeed = 0.001;
inline constexpr double kFastestSpeed = 1000;

// Pause, speed and fast-forward, and the title that names them. Fast-forward sets the
// real pacer's rate; ending a pause resyncs it, so the held time is not made up for.
class RunState {
 public:
  // `speed` is VGADEMO_SPEED (nullopt: max).
  RunState(std::string program, std::optional<double> speed)
      : program_(std::move(program)), speed_(speed) {}

  // "scroller", "scroller (speed 2, 8x)", "scroller (paused)", "scroller (60 Hz: speed 0.86)".
  std::string title() const;
  // The run follows the display: the real pacer runs at its speed (and fast-forward at
  // that times kFastForwardRate); the title says so.
  void follow_display(DisplayRate rate);
  double base_rate() const { return display_ ? display_->speed : 1.0; }
  bool paused() const { return paused_; }
  bool fast_forward() const { return fast_forward_; }
  std::optional<double> speed() const { return speed_; }
  void toggle_pause() { paused_ = !paused_; }
  // The pause has been held and is over: the pacer starts afresh.
  void resumed() const;
  // True when it changed (the title is then new). A presenter that closes while
  // fast-forwarding sets it off, so the pacer is left at rate 1.
  bool set_fast_forward(bool on);
  // [ and ]: the drawing speed times `factor`, kept within kSlowestSpeed..kFastestSpeed;
  // max stays max. True when it changed; the costs then follow.
  bool scale_speed(double factor);

 private:
  std::string program_;
  std::optional<double> speed_;
  std::optional<DisplayRate> display_;
  bool paused_ = false, fast_forward_ = false;
};

// The display's refresh grid: a period from the display mode, and a phase taken from the
// presents that waited for the display (a present in step with it returns just after a
// display refresh), following them slowly so one late return moves it little. Where no
// present ever waits (a display that only says it is in step, a virtual X server), the
// grid runs on by itself: the refreshes shown are as even, only not locked to a picture
// nobody sees.
class DisplayClock {
 public:
  explicit DisplayClock(Steady::duration period, Steady::time_point phase = {})
      : period_(period), phase_(phase) {}
  Steady::duration period() const { return period_; }
  // The first display refresh after `t`.
  Steady::time_point next_after(Steady::time_point t) const;
  // A present was handed over at `submitted` and returned at `returned`.
  void presented(Steady::time_point submitted, Steady::time_point returned);

 private:
  static constexpr int kMissesToRelock = 16;
  Steady::duration period_;
  Steady::time_point phase_;
  bool locked_ = false;
  int misses_ = 0;
};

enum class Step { nothing, events, present };

// Per refresh: present it, only take the events, or neither.
class RefreshPacing {
 public:
  // `display` is set for vsync, empty without. `real_clock`: VGADEMO_CLOCK is real.
  RefreshPacing(bool real_clock, std::optional<DisplayClock> display)
      : real_clock_(real_clock), display_(display) {}

  // A refresh has come at `now`; `rate` is the real pacer's, and `next_due` when the real
  // pacer will let the next refresh come (on the real clock).
  Step on_refresh(Steady::time_point now, double rate,
                  std::optional<Steady::time_point> next_due = std::nullopt);
  // The presenter has presented (for whatever reason): handed over at `submitted` (to the
  // call that waits for the display, if any), returned at `returned`.
  void presented(Steady::time_point submitted, Steady::time_point returned);
  // A present that does not wait for the display (a browser's canvas), done at `at`.
  void presented(Steady::time_point at) { presented(at, at); }
  // The presenter took the events at `at`.
  void took_events(Steady::time_point at) { last_events_ = at; }
  bool vsync() const { return display_.has_value(); }

  // VGADEMO_RATE=display, on the real clock with a display clock: every refresh is
  // presented while the real pacer runs at `rate` (not fast-forwarding), each to be held
  // for `per_refresh` display refreshes.
  void follow_display(int per_refresh, double rate) { per_refresh_ = per_refresh, follow_rate_ = rate; }
  // After a refresh presented while following the display (the pacer at `rate`): when
  // the next refresh is due, half a display refresh before the one it is to be shown
  // at, per_refresh display refreshes after this one's.
  std::optional<Steady::time_point> next_due(double rate) const;

  // With vsync a refresh goes to a display refresh at least this much later, so it is
  // drawn and sent in time: each display refresh shows the newest refresh due this long
  // before it. It covers the time a present takes to return, which the grid takes in.
  static constexpr Steady::duration kLead = std::chrono::milliseconds(2);

 private:
  bool following(double rate) const { return per_refresh_ > 0 && display_ && rate == follow_rate_; }

  bool real_clock_;
  std::optional<DisplayClock> display_;
  int per_refresh_ = 0;
  double follow_rate_ = 0;
  Steady::time_point last_present_{}, last_events_{}, last_refresh_{}, last_submitted_{};
};

}  // namespace platform::screen::pacing
