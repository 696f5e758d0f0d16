#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/core/core.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform::core {

namespace {
int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// In the browser a wait hands the thread back to the page (the run is suspended and
// resumed by a timer), so the page draws and takes keys meanwhile.
void sleep_ns(int64_t ns) {
#ifdef __EMSCRIPTEN__
  emscripten_sleep(static_cast<unsigned>((ns + 999'999) / 1'000'000));
#else
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
#endif
}
}  // namespace

Nanos refresh_time(uint64_t index) {
  // 128-bit so that no run, however long, loses a refresh to overflow.
  return static_cast<Nanos>(static_cast<__int128>(index) * 1'000'000'000'000 / kRefreshMilliHertz);
}

std::string seconds_text(Nanos at) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(at) / kSecond);
  return text;
}

void Clock::add_listener(RefreshListener* listener) {
  listeners_.push_back(listener);
}

void Clock::remove_listener(RefreshListener* listener) {
  std::erase(listeners_, listener);
}

void Clock::fire_refreshes() {
  while (now_ >= next_refresh_at_) {
    if (const int signal = stop_signal()) end_program(kExitSignalBase + signal);
    const uint64_t index = next_refresh_index_++;
    const Nanos at = next_refresh_at_;
    next_refresh_at_ = refresh_time(next_refresh_index_);
    if (!reached_start_) {
      if (at < start_) continue;
      reached_start_ = true;
    }
    // Real time first: a window shows refresh k when its moment has come, not as soon as
    // the drawing has got there.
    if (pacer_) pacer_->catch_up(at);
    // Copy: a listener may remove itself (a recorder that failed, a closed window).
    const auto listeners = listeners_;
    for (RefreshListener* l : listeners) l->on_refresh(index, at);
  }
}

void Clock::reset() {
  now_ = 0;
  next_refresh_index_ = 1;
  next_refresh_at_ = refresh_time(1);
  set_start(0);
  listeners_.clear();
  pacer_ = nullptr;
}

void RealTimePacer::catch_up(Nanos virtual_now) {
  if (!synced_) {
    virtual_origin_ = virtual_now;
    real_origin_ = steady_ns();
    synced_ = true;
  }
  last_virtual_ = virtual_now;
  const int64_t late = steady_ns() - due(virtual_now);
  if (late < 0) {
    sleep_ns(-late);
  } else if (late > kSecond / 4) {
    // Far behind (the host was busy, or a debugger stopped us): do not race to make up
    // the lost time, start afresh from here.
    resync();
  }
}

int64_t RealTimePacer::due(Nanos virtual_now) const {
  return real_origin_ +
         static_cast<int64_t>(static_cast<double>(virtual_now - virtual_origin_) / rate_);
}

void RealTimePacer::set_rate(double rate) {
  if (rate == rate_) return;
  rate_ = rate;
  resync();
}

void RealTimePacer::resync() {
  virtual_origin_ = last_virtual_;
  real_origin_ = steady_ns();
  synced_ = true;
}

}  // namespace platform::core
