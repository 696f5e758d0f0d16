// The page's back end of the live screen: the browser build's make_window. The live
// screen (live.h) decides everything; this passes its calls on to the page and the
// page's events back.
//
// The page (web/index.html) hands the module an object `page` with these functions:
//   show(rgba, width, height, graphics, index)  the screen as RGBA bytes at the mode's size
//   title(text)                                 the run's state, as the window's title
//   fullscreen(), save()                        F11 and F12: the page does them itself
//   state(name)                                 "running", "paused" or "fast", at each
//                                               change (optional)
//   keys(text)                                  F1's list of the keys (optional)
//   input(line)                                 each read of the program's input as it is
//                                               made, a line of the keys' record (optional)
//   nextEvent()                                 the next event as a string, "" when none:
//     "press FLAGS KEY"  a key went down: FLAGS of a (Alt), c (Ctrl), r (repeat), or "-";
//                        KEY the DOM's key name ("Escape", "F5", "p")
//     "release KEY"      a key came up
//     "text CHARS"       what a key typed
//     "hidden", "visible", "blur"  the tab was left or came back; the page lost the keys
//
// A hidden tab holds the run as a pause does (the live screen's hold), and after either
// the pacer starts afresh, so nothing races to catch up. On the virtual clock the run
// yields to the browser at each refresh shown, so the page stays alive.
#include <emscripten.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/live/live.h"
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
EM_JS(void, page_state, (const char* name), {
  if (Module.page.state) Module.page.state(UTF8ToString(name));
});
EM_JS(int, page_keys, (const char* text), {
  if (!Module.page.keys) return 0;
  Module.page.keys(UTF8ToString(text));
  return 1;
});
EM_JS(void, page_input, (const char* line), {
  if (Module.page.input) Module.page.input(UTF8ToString(line));
});
EM_JS(int, page_next_event, (char* buffer, int size), {
  const e = Module.page.nextEvent();
  return e ? stringToUTF8(e, buffer, size) : 0;
});
// clang-format on

namespace platform::screen::live {

namespace {

namespace kb = keyboard;

// The DOM's names of the keys the keyboard tells apart; letters are Key::letter.
constexpr std::array<std::pair<std::string_view, kb::Key>, 29> kKeys{{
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
    {"Pause", kb::Key::pause},
    {"[", kb::Key::bracket_left},
    {"]", kb::Key::bracket_right},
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

class PageBackend final : public Backend {
 public:
  Presented present(const vga::FrameView& frame, const std::array<Rgb8, 256>& rgb,
                    uint64_t index) override {
    if (!frame.graphics) {
      page_show(nullptr, 0, 0, 0, static_cast<double>(index));
    } else {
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
    const auto now = Steady::now();
    return {now, now};
  }

  std::optional<Event> next_event() override {
    char buffer[256];
    while (page_next_event(buffer, sizeof buffer) > 0)
      if (auto e = event_of(buffer)) return e;
    return std::nullopt;
  }

  void wait(std::chrono::milliseconds most) override {
    emscripten_sleep(static_cast<unsigned>(most.count()));
  }
  void set_title(const std::string& title) override { page_title(title.c_str()); }
  void toggle_fullscreen() override { page_fullscreen(); }
  bool save() override {
    page_save();
    return true;
  }
  bool show_keys(const std::string& text) override { return page_keys(text.c_str()) != 0; }
  void show_state(std::string_view state) override { page_state(std::string(state).c_str()); }
  void yield() override { emscripten_sleep(0); }
  // A run ending in text mode leaves on the canvas the picture a screenshot keeps.
  bool keeps_last_picture() const override { return true; }

 private:
  static std::optional<Event> event_of(std::string_view e) {
    using T = Event::Type;
    const auto word = [&e] {
      const size_t space = e.find(' ');
      const std::string_view w = e.substr(0, space);
      e = space == std::string_view::npos ? std::string_view() : e.substr(space + 1);
      return w;
    };
    const std::string_view what = word();
    if (what == "press") {
      const std::string_view flags = word();
      return Event{T::press, press_of(flags, e)};
    }
    if (what == "release") return Event{T::release, press_of("", e)};
    if (what == "text") {
      Event ours{T::text};
      ours.text = std::string(e);
      return ours;
    }
    if (what == "hidden") return Event{T::hidden};
    if (what == "visible") return Event{T::visible};
    if (what == "blur") return Event{T::focus_lost};
    return std::nullopt;
  }

  std::vector<uint8_t> rgba_;
};

}  // namespace

}  // namespace platform::screen::live

namespace platform::screen {

std::unique_ptr<dos::InputRecorder> make_page_recorder() {
  struct PageRecorder final : dos::InputRecorder {
    void began(int64_t time_of_day) override {
      page_input(dos::input_log_time_line(time_of_day).c_str());
    }
    void record(const dos::InputEntry& entry) override {
      page_input(dos::input_log_line(entry).c_str());
    }
  };
  return std::make_unique<PageRecorder>();
}

std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings) {
  return std::make_unique<live::LiveScreen>(std::make_unique<live::PageBackend>(),
                                            live::options_for(program, settings));
}

}  // namespace platform::screen
