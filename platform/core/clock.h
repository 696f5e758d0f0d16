// Virtual time: the clock, its refresh points and the pacer of the real clock.
// Part of core.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::core {

using Nanos = int64_t;

inline constexpr Nanos kSecond = 1'000'000'000;
// The refresh rate is 70.086 Hz: refresh k falls at k * 10^12 / 70086 ns.
inline constexpr int64_t kRefreshMilliHertz = 70086;
Nanos refresh_time(uint64_t index);
// A moment for a message: "12.345 s".
std::string seconds_text(Nanos at);

// Told at each refresh point, in order of registration.
class RefreshListener {
 public:
  virtual ~RefreshListener() = default;
  virtual void on_refresh(uint64_t index, Nanos at) = 0;
};

// Sleeps until real time has caught up with virtual time; installed for the real clock.
class Pacer {
 public:
  virtual ~Pacer() = default;
  virtual void catch_up(Nanos virtual_now) = 0;
};

class Clock {
 public:
  Nanos now() const { return now_; }
  uint64_t refreshes() const { return next_refresh_index_; }

  // Drawing work, already priced and scaled (see costs()). Inline: it is on every
  // PutPixel.
  void charge(Nanos cost) {
    now_ += cost;
    if (now_ >= next_refresh_at_) fire_refreshes();
  }
  // A pause of the program's own: virtual time passes whatever the speed.
  void wait(Nanos duration) { charge(duration); }
  // charge() in two halves, for a hot path that keeps the rare half out of line: add the
  // cost and say whether a refresh is due; when it is, settle() before drawing on.
  [[nodiscard]] bool add_cost(Nanos cost) {
    now_ += cost;
    return now_ >= next_refresh_at_;
  }
  void settle() {
    if (now_ >= next_refresh_at_) fire_refreshes();
  }
  // PutPixel's charge: its price (a call and a pixel at the speed in force, which the
  // speed keys change during a run) lies here beside the time it adds to, so the hottest
  // call reaches both through one pointer.
  [[nodiscard]] bool add_pixel_cost() { return add_cost(pixel_price_); }
  void set_pixel_price(Nanos price) { pixel_price_ = price; }

  // A run started at `start` (VGADEMO_START) goes there unseen: refreshes before it reach
  // no listener and no pacer, so it runs as fast as it can; the first refresh at or after
  // it is the first one shown. 0 shows every refresh.
  void set_start(Nanos start) {
    start_ = start;
    reached_start_ = start <= 0;
  }
  Nanos start() const { return start_; }
  // Whether a refresh has been shown yet (always, without a start).
  bool reached_start() const { return reached_start_; }

  void add_listener(RefreshListener* listener);
  void remove_listener(RefreshListener* listener);
  void set_pacer(Pacer* pacer) { pacer_ = pacer; }

  void reset();

 private:
  void fire_refreshes();

  Nanos now_ = 0;
  Nanos next_refresh_at_ = 0;
  Nanos pixel_price_ = 0;
  uint64_t next_refresh_index_ = 1;  // refresh 0 is the power-on moment, never shown
  Nanos start_ = 0;
  bool reached_start_ = true;
  std::vector<RefreshListener*> listeners_;
  Pacer* pacer_ = nullptr;
};

Clock& clock();

// The pacer of the real clock: keeps virtual time in step with real time at `rate`
// (8 while fast-forwarding). A presenter that held the emulated PC still (a pause) or
// changed the rate calls resync so the held time is not made up for afterwards.
class RealTimePacer : public Pacer {
 public:
  void catch_up(Nanos virtual_now) override;
  void set_rate(double rate);
  double rate() const { return rate_; }
  void resync();
  // When virtual time `virtual_now` is due in real time (steady_clock ns), as things
  // stand: a window with vsync asks this of the next refresh.
  int64_t due(Nanos virtual_now) const;

 private:
  double rate_ = 1.0;
  bool synced_ = false;
  Nanos virtual_origin_ = 0;
  int64_t real_origin_ = 0;  // steady_clock ns
  Nanos last_virtual_ = 0;
};
RealTimePacer& real_pacer();

// The time of day, in ns since midnight: the start value (VGADEMO_TIME or the host's
// clock at reset) plus the virtual time passed, wrapping at midnight.
int64_t time_of_day_ns();

}  // namespace platform::core
