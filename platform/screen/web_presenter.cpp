// The browser presenter: shows the emulated screen on the page's canvas at every refresh
// and is the emulated PC's keyboard while the run lasts. The browser build's make_window.
//
// The page (web/index.html) hands the module an object `page` with three functions:
//   show(rgba, width, height, graphics, index)  the screen as RGBA bytes at the mode's size
//   title(text)                                 the run's state, as the window's title
//   nextEvent()                                 the next key or page event as a number
//                                               (kEvent* below; 0 when there is none)
// The page owns fullscreen and saving the canvas as a PNG; the canvas holds the exact
// colours, so it needs nothing from here for them.
//
// Pacing is the window's: with the real clock at rate 1 every refresh is shown, after the
// pacer has waited (yielding to the browser) for its moment; fast-forwarding or on the
// virtual clock at most one a real refresh period, and the virtual clock yields then so
// the page stays alive. P pauses, a hidden tab holds the run as a pause does, and after
// either the pacer starts afresh, so nothing races to catch up.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

// clang-format off
EM_JS(void, page_show, (const uint8_t* rgba, int width, int height, int graphics, double index), {
  Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, !!graphics,
                   index);
});
EM_JS(void, page_title, (const char* text), { Module.page.title(UTF8ToString(text)); });
EM_JS(int, page_next_event, (), { return Module.page.nextEvent(); });
// clang-format on

namespace platform::screen {

namespace {

using Steady = std::chrono::steady_clock;

// What page.nextEvent() returns.
constexpr int kEventEnd = 1;       // Esc
constexpr int kEventPause = 2;     // P
constexpr int kEventFastOn = 3;    // Tab down
constexpr int kEventFastOff = 4;   // Tab up, or the page lost the keyboard
constexpr int kEventHidden = 5;    // the tab was left
constexpr int kEventVisible = 6;   // and came back
constexpr int kEventChar = 0x100;  // + a code page 437 byte
constexpr int kEventScan = 0x200;  // + the scan code of a key that sends no character

constexpr double kFastForwardRate = 8.0;
constexpr size_t kKeyBufferKeys = 15;
constexpr auto kRefreshPeriod =
    std::chrono::nanoseconds(core::kSecond * 1000 / core::kRefreshMilliHertz);
constexpr unsigned kHoldPollMs = 50;

std::string speed_text(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", speed);
  return text;
}

struct Key {
  char first;
  char second;
};

class WebScreen final : public Presenter, public dos::KeySource, public vga::ModeListener {
 public:
  explicit WebScreen(std::string_view program) : program_(program) {
    speed_ = core::settings().speed;
    update_title();
    present(0);
    dos::set_key_source(this);
    vga::adapter().add_mode_listener(this);
  }

  ~WebScreen() override { close(); }

  void on_refresh(uint64_t index, core::Nanos) override {
    take_events();
    const auto now = Steady::now();
    const bool real = core::settings().clock == core::ClockMode::real;
    if ((real && core::real_pacer().rate() == 1.0) || now - last_present_ >= kRefreshPeriod) {
      present(index);
      last_present_ = now;
      // Nothing else waits on the virtual clock: hand the page its turn here.
      if (!real) emscripten_sleep(0);
    }
  }

  // The last picture of a mode, so the canvas still holds it when the run has ended in
  // text mode (the picture a screenshot of the run keeps).
  void before_mode_change() override {
    if (vga::adapter().graphics()) present(core::clock().refreshes());
  }

  bool finish() override {
    if (vga::adapter().graphics()) present(core::clock().refreshes());
    close();
    return true;
  }

  char read_key() override {
    if (pending_second_) {
      const char c = *pending_second_;
      pending_second_.reset();
      return c;
    }
    take_events();
    if (keys_.empty()) {
      present(core::clock().refreshes());
      while (keys_.empty()) {
        emscripten_sleep(kHoldPollMs);
        take_events();
      }
      core::real_pacer().resync();
    }
    const Key k = keys_.front();
    keys_.pop_front();
    if (k.first == 0) pending_second_ = k.second;
    return k.first;
  }

 private:
  void close() {
    if (closed_) return;
    closed_ = true;
    dos::set_key_source(nullptr);
    vga::adapter().remove_mode_listener(this);
    if (fast_forward_) core::real_pacer().set_rate(1.0);
  }

  void take_events() {
    while (const int e = page_next_event()) handle(e);
    if ((paused_ || hidden_) && !holding_) hold();
  }

  void hold() {
    holding_ = true;
    present(core::clock().refreshes());
    while (paused_ || hidden_) {
      emscripten_sleep(kHoldPollMs);
      while (const int e = page_next_event()) handle(e);
    }
    holding_ = false;
    core::real_pacer().resync();
  }

  void handle(int e) {
    switch (e) {
      case kEventEnd:
        core::end_program(core::kExitUserQuit);
      case kEventPause:
        paused_ = !paused_;
        update_title();
        return;
      case kEventFastOn:
      case kEventFastOff:
        set_fast_forward(e == kEventFastOn);
        return;
      case kEventHidden:
        hidden_ = true;
        set_fast_forward(false);
        return;
      case kEventVisible:
        hidden_ = false;
        return;
      default:
        break;
    }
    if (keys_.size() >= kKeyBufferKeys) return;
    if ((e & ~0xFF) == kEventChar) keys_.push_back({static_cast<char>(e & 0xFF), 0});
    if ((e & ~0xFF) == kEventScan) keys_.push_back({0, static_cast<char>(e & 0xFF)});
  }

  void set_fast_forward(bool on) {
    if (on == fast_forward_) return;
    fast_forward_ = on;
    core::real_pacer().set_rate(on ? kFastForwardRate : 1.0);
    update_title();
  }

  void update_title() {
    std::vector<std::string> notes;
    if (!speed_)
      notes.push_back("speed max");
    else if (*speed_ != 1.0)
      notes.push_back("speed " + speed_text(*speed_));
    if (fast_forward_) notes.push_back(speed_text(kFastForwardRate) + "x");
    if (paused_) notes.push_back("paused");
    std::string title = program_;
    for (size_t i = 0; i < notes.size(); ++i) title += (i == 0 ? " (" : ", ") + notes[i];
    if (!notes.empty()) title += ")";
    page_title(title.c_str());
  }

  void present(uint64_t index) {
    const vga::FrameView frame = vga::adapter().frame();
    if (!frame.graphics) {
      page_show(nullptr, 0, 0, 0, static_cast<double>(index));
      return;
    }
    const auto rgb = rgb8_palette(frame);
    const size_t n = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    rgba_.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
      const Rgb8 c = rgb[frame.pixels[i]];
      rgba_[i * 4] = c.red;
      rgba_[i * 4 + 1] = c.green;
      rgba_[i * 4 + 2] = c.blue;
      rgba_[i * 4 + 3] = 255;
    }
    page_show(rgba_.data(), frame.width, frame.height, 1, static_cast<double>(index));
  }

  std::string program_;
  std::optional<double> speed_;
  bool paused_ = false, hidden_ = false, holding_ = false, fast_forward_ = false;
  bool closed_ = false;
  Steady::time_point last_present_{};
  std::vector<uint8_t> rgba_;
  std::deque<Key> keys_;
  std::optional<char> pending_second_;
};

}  // namespace

std::unique_ptr<Presenter> make_window(std::string_view program) {
  return std::make_unique<WebScreen>(program);
}

}  // namespace platform::screen
