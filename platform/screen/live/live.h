// The live room of the screen layer: showing a run as it happens, in the SDL window or
// the page. One live screen holds all of the live run's policy (which refreshes are
// shown and when, the keys and what each does, pause, step, speed, fast-forward, the
// holds while paused or hidden, the wait for a key and the key buffer, the title, F12's
// screenshot and the stop signal); the window and the page are back ends behind
// backend.h, which only present, give events, wait, set the title, go fullscreen and save.
//
//   keyboard.h  keys -> what they do; typed text -> the program's codes; the key buffer
//   pacing.h    which refreshes are shown (vsync or not), pause/speed state and title
//   layout.h    where the picture goes in a window (the SDL back end's, and the tests')
//   hint.h      the lines said over the picture (the back ends draw them)
//   backend.h   the back ends' interface, and the window module's entry point
//
// Who calls it: screen.cpp (make_window) and the tests, which drive a LiveScreen with a
// back end and a clock of their own.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/screen/live/backend.h"
#include "platform/screen/live/keyboard.h"
#include "platform/screen/live/hint.h"
#include "platform/screen/live/layout.h"
#include "platform/screen/live/pacing.h"
#include "platform/screen/presenter.h"
#include "platform/vga/vga.h"

namespace platform::screen::live {

using pacing::DisplayClock;
using pacing::RefreshPacing;
using pacing::RunState;
using pacing::Step;

// How long a hold (a pause, a hidden tab, the wait for a key) waits between looks at
// the events and the stop signal.
inline constexpr std::chrono::milliseconds kHoldPoll{20};

struct LiveOptions {
  std::string program;
  std::optional<double> speed = 1.0;  // VGADEMO_SPEED (nullopt: max)
  bool real_clock = true;             // VGADEMO_CLOCK=real
  bool fullscreen = false;            // VGADEMO_FULLSCREEN
  bool in_demo = false;               // N goes on to the next program
  bool tell_key_help = false;         // one line on stderr names F1
  bool first_hint = false;            // or, with no terminal to show it, the picture does
  bool hold = false;                  // VGADEMO_HOLD: the last picture stays until a key
  bool show_position = false;         // the title names the second (VGADEMO_START given)
  // The steady clock, or a test's.
  std::function<Steady::time_point()> now = [] { return Steady::now(); };
};

// The live run: a refresh listener that shows what its pacing chooses, the emulated
// PC's keyboard while it lasts, and (for a back end that keeps the last picture) a
// watcher of mode changes.
class LiveScreen final : public Presenter, public dos::KeySource, public vga::ModeListener {
 public:
  LiveScreen(std::unique_ptr<Backend> backend, LiveOptions options);
  ~LiveScreen() override;

  void on_refresh(uint64_t index, core::Nanos at) override;
  bool finish() override;
  void show_end(const vga::FrameView& end) override;
  char read_key() override;
  void waiting_for_line(bool waiting) override;
  void before_mode_change() override;

  const RunState& state() const { return state_; }

 private:
  void close();
  void take_events();
  void drain();
  void hold();
  [[noreturn]] void display_lost(const std::string& where);
  bool must_hold() const { return (state_.paused() && !stepping_) || hidden_; }
  void handle(const Event& e);
  void act(const keyboard::Decision& d);
  void set_fast_forward(bool on);
  void changed();
  // `tell`: a refresh as it comes (a hold's first picture included), which the tests'
  // hook hears of.
  void present(uint64_t index, bool tell = false);
  // The lines over the picture, after whatever may have changed them.
  void update_hint();
  void set_wait(std::string_view wait);
  // VGADEMO_HOLD: the last picture until a key or close.
  void hold_at_end();
  void present(const vga::FrameView& frame, uint64_t index, bool tell);

  std::unique_ptr<Backend> backend_;
  LiveOptions options_;
  RunState state_;
  RefreshPacing pacing_;
  keyboard::KeyBuffer keys_;
  uint64_t index_ = 0;
  uint64_t told_ = 0;
  bool hidden_ = false, holding_ = false, stepping_ = false, redraw_ = false, closed_ = false;
  std::string shown_state_;
  core::Nanos shown_second_ = 0;
  // Keys as (key, letter): down since pressed in the window, and down from before it.
  std::set<int> down_, held_;
  std::optional<Steady::time_point> first_hint_until_;
  bool keys_shown_ = false, quit_ = false;
  std::string wait_;  // "key", "line" or ""
  std::vector<std::string> hint_;
  // The last picture of graphics, for VGADEMO_HOLD once they have closed.
  std::vector<uint8_t> last_pixels_;
  vga::FrameView last_frame_;
};

// The options of a live run of `program` with `settings`.
LiveOptions options_for(std::string_view program, const core::Settings& settings);

// One of the page's events, as its text says it (the page's module reads them so):
//   "press FLAGS KEY"  a key went down: FLAGS of a (Alt), c (Ctrl), r (repeat), or "-";
//                      KEY the browser's key name ("Escape", "F5", "p")
//   "release KEY"      a key came up
//   "text CHARS"       what a key typed
//   "hidden", "visible", "blur"  the tab was left or came back; the page lost the keys
// Nothing for any other text.
std::optional<Event> page_event(std::string_view text);

// The line F1 writes for each key, as --help lists them.
std::string key_list();

}  // namespace platform::screen::live
