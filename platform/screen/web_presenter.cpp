// The browser presenter: shows the emulated screen on the page's canvas at every refresh
// and is the emulated PC's keyboard while the run lasts. The browser build's make_window.
//
// The page (web/index.html) hands the module an object `page` with these functions:
//   show(rgba, width, height, graphics, index)  the screen as RGBA bytes at the mode's size
//   title(text)                                 the run's state, as the window's title
//   fullscreen(), save()                        F11 and F12: the page does them itself
//   nextEvent()                                 the next event as a string, "" when none:
//     "press FLAGS KEY"  a key went down: FLAGS of a (Alt), c (Ctrl), r (repeat), or "-";
//                        KEY the DOM's key name ("Escape", "F5", "p")
//     "release KEY"      a key came up
//     "text CHARS"       what a key typed
//     "hidden", "visible", "blur"  the tab was left or came back; the page lost the keys
//
// The keys, the pause and fast-forward, the title and which refreshes are shown are the
// window's (keyboard.h, pacing.h). A hidden tab holds the run as a pause does, and after
// either the pacer starts afresh, so nothing races to catch up. On the virtual clock the
// run yields to the browser at each refresh shown, so the page stays alive.
#include <emscripten.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/pacing.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

// clang-format off
EM_JS(void, page_show, (const uint8_t* rgba, int width, int height, int graphics, double index), {
  Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, !!graphics,
                   index);
});
EM_JS(void, page_title, (const char* text), { Module.page.title(UTF8ToString(text)); });
EM_JS(void, page_fullscreen, (), { Module.page.fullscreen(); });
EM_JS(void, page_save, (), { Module.page.save(); });
EM_JS(int, page_next_event, (char* buffer, int size), {
  const e = Module.page.nextEvent();
  return e ? stringToUTF8(e, buffer, size) : 0;
});
// clang-format on

namespace platform::screen {

namespace {

using Steady = std::chrono::steady_clock;
namespace kb = keyboard;

constexpr unsigned kHoldPollMs = 20;

// The DOM's names of the keys the keyboard tells apart; letters are Key::letter.
constexpr std::array<std::pair<std::string_view, kb::Key>, 26> kKeys{{
    {"Escape", kb::Key::escape},
    {"Tab", kb::Key::tab},
    {"Enter", kb::Key::enter},
    {"Backspace", kb::Key::backspace},
    {"F1", kb::Key::f1},
    {"F2", kb::Key::f2},
    {"F3", kb::Key::f3},
    {"F4", kb::Key::f4},
    {"F5", kb::Key::f5},
    {"F6", kb::Key::f6},
    {"F7", kb::Key::f7},
    {"F8", kb::Key::f8},
    {"F9", kb::Key::f9},
    {"F10", kb::Key::f10},
    {"F11", kb::Key::f11},
    {"F12", kb::Key::f12},
    {"Home", kb::Key::home},
    {"ArrowUp", kb::Key::up},
    {"PageUp", kb::Key::page_up},
    {"ArrowLeft", kb::Key::left},
    {"ArrowRight", kb::Key::right},
    {"End", kb::Key::end},
    {"ArrowDown", kb::Key::down},
    {"PageDown", kb::Key::page_down},
    {"Insert", kb::Key::insert},
    {"Delete", kb::Key::del},
}};

kb::Press press_of(std::string_view flags, std::string_view key) {
  kb::Press p;
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
    p.key = kb::Key::letter;
    p.letter = static_cast<char>(key[0] | 0x20);
  } else {
    for (const auto& [name, named] : kKeys)
      if (name == key) {
        p.key = named;
        break;
      }
  }
  p.alt = flags.find('a') != std::string_view::npos;
  p.ctrl = flags.find('c') != std::string_view::npos;
  p.repeat = flags.find('r') != std::string_view::npos;
  return p;
}

class WebScreen final : public Presenter,
                        public dos::KeySource,
                        public vga::ModeListener,
                        private kb::Actions {
 public:
  WebScreen(std::string_view program, const core::Settings& settings)
      : state_(std::string(program), settings.speed),
        pacing_(settings.clock == core::ClockMode::real, std::nullopt),
        real_clock_(settings.clock == core::ClockMode::real) {
    page_title(state_.title().c_str());
    present(0);
    dos::set_key_source(this);
    vga::adapter().add_mode_listener(this);
  }

  ~WebScreen() override { close(); }

  void on_refresh(uint64_t index, core::Nanos) override {
    switch (pacing_.on_refresh(Steady::now(), core::real_pacer().rate())) {
      case pacing::Step::present:
        take_events();
        present(index);
        // Nothing else waits on the virtual clock: the page gets its turn here.
        if (!real_clock_) emscripten_sleep(0);
        break;
      case pacing::Step::events:
        take_events();
        break;
      case pacing::Step::nothing:
        break;
    }
  }

  // The last picture of a mode, so that a run ending in text mode leaves on the canvas
  // the picture a screenshot of it keeps.
  void before_mode_change() override {
    if (vga::adapter().graphics()) present(core::clock().refreshes());
  }

  bool finish() override {
    if (vga::adapter().graphics()) present(core::clock().refreshes());
    close();
    return true;
  }

  char read_key() override {
    take_events();
    if (!keys_.ready()) {
      present(core::clock().refreshes());
      while (!keys_.ready()) {
        emscripten_sleep(kHoldPollMs);
        take_events();
      }
      core::real_pacer().resync();
    }
    return *keys_.read();
  }

 private:
  void close() {
    if (closed_) return;
    closed_ = true;
    dos::set_key_source(nullptr);
    vga::adapter().remove_mode_listener(this);
    state_.set_fast_forward(false);
  }

  void take_events() {
    pacing_.took_events(Steady::now());
    handle_waiting();
    if ((state_.paused() || hidden_) && !holding_) hold();
  }

  void handle_waiting() {
    char buffer[256];
    while (page_next_event(buffer, sizeof buffer) > 0) handle(buffer);
  }

  void hold() {
    holding_ = true;
    present(core::clock().refreshes());
    while (state_.paused() || hidden_) {
      emscripten_sleep(kHoldPollMs);
      handle_waiting();
    }
    holding_ = false;
    state_.resumed();
  }

  void handle(std::string_view e) {
    const auto word = [&e] {
      const size_t space = e.find(' ');
      const std::string_view w = e.substr(0, space);
      e = space == std::string_view::npos ? std::string_view() : e.substr(space + 1);
      return w;
    };
    const std::string_view what = word();
    if (what == "press") {
      const std::string_view flags = word();
      key_down(press_of(flags, e));
    } else if (what == "release") {
      if (e == "Tab") set_fast_forward(false);
    } else if (what == "text") {
      keys_.push(kb::to_codes(e));
    } else if (what == "hidden") {
      hidden_ = true;
      set_fast_forward(false);
    } else if (what == "visible") {
      hidden_ = false;
    } else if (what == "blur") {
      set_fast_forward(false);  // the Tab's release may go elsewhere
    }
  }

  void key_down(const kb::Press& press) { kb::carry_out(kb::decide(press), *this); }

  void fast_forward(bool on) override { set_fast_forward(on); }
  void toggle_fullscreen() override { page_fullscreen(); }
  void screenshot() override { page_save(); }
  void toggle_pause() override {
    state_.toggle_pause();
    page_title(state_.title().c_str());
  }
  void send(kb::Code code) override { keys_.push(code); }

  void set_fast_forward(bool on) {
    if (state_.set_fast_forward(on)) page_title(state_.title().c_str());
  }

  void present(uint64_t index) {
    const vga::FrameView frame = vga::adapter().frame();
    if (!frame.graphics) {
      page_show(nullptr, 0, 0, 0, static_cast<double>(index));
    } else {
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
    pacing_.presented(Steady::now());
  }

  pacing::RunState state_;
  pacing::RefreshPacing pacing_;
  bool real_clock_;
  bool hidden_ = false, holding_ = false, closed_ = false;
  std::vector<uint8_t> rgba_;
  kb::KeyBuffer keys_;
};

}  // namespace

std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings) {
  return std::make_unique<WebScreen>(program, settings);
}

}  // namespace platform::screen
