#include "platform/screen/screen.h"

#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/screen/capture/capture.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen_state.h"

namespace platform::screen {

namespace detail {

// VGADEMO_SCREENSHOT: the screen each time graphics close; the last one stays.
class Screenshots : public vga::ModeListener {
 public:
  explicit Screenshots(std::filesystem::path path) : path_(std::move(path)) {}
  void before_mode_change() override { take(); }
  void take() {
    try {
      size_ = write_png(path_, vga::adapter().frame());
      written_ = true;
    } catch (const OutputError& e) {
      if (ok_) core::report(std::string("screenshot: ") + e.what());
      ok_ = false;
    }
  }
  bool ok() const { return ok_; }
  // The run is over: a terminal is told of the one that stays.
  void tell_written() const {
    if (ok_ && written_) say_written(path_, size_);
  }

 private:
  std::filesystem::path path_;
  bool ok_ = true;
  bool written_ = false;
  std::uintmax_t size_ = 0;
};

State::State() = default;
State::~State() = default;

State& state() {
  static State s;
  return s;
}

}  // namespace detail

bool start(const core::Settings& settings, std::string_view program) {
  reset_screen();
  detail::State& s = detail::state();
  if (settings.screenshot) {
    // Written only as graphics close: a folder that takes no file is said now, not then.
    try {
      check_target(*settings.screenshot);
    } catch (const OutputError& e) {
      core::report(std::string("screenshot: ") + e.what());
      s.started_ok = false;
      return false;
    }
    s.screenshots = std::make_unique<detail::Screenshots>(*settings.screenshot);
    vga::adapter().add_mode_listener(s.screenshots.get());
  }
  try {
    if (settings.display == core::Display::window)
      s.presenters.push_back(make_window(program, settings));
    if (settings.record) s.presenters.push_back(make_recorder(*settings.record));
  } catch (const OutputError& e) {
    core::report(e.what());
    s.started_ok = false;
  }
  for (auto& p : s.presenters) core::clock().add_listener(p.get());
  return s.started_ok;
}

bool finish() {
  detail::State& s = detail::state();
  bool ok = s.started_ok;
  if (s.screenshots) {
    if (vga::adapter().graphics()) s.screenshots->take();
    ok = ok && s.screenshots->ok();
  }
  for (auto& p : s.presenters) ok = p->finish() && ok;
  // Once a recording's progress line is gone.
  if (s.screenshots) s.screenshots->tell_written();
  reset_screen();
  return ok;
}

void reset_screen() {
  detail::State& s = detail::state();
  for (auto& p : s.presenters) core::clock().remove_listener(p.get());
  s.presenters.clear();
  if (s.screenshots) vga::adapter().remove_mode_listener(s.screenshots.get());
  s.screenshots.reset();
  s.started_ok = true;
  s.layout = {};
}

}  // namespace platform::screen
