// The page's back end of the live screen: the browser build's make_window. The live
// screen (live.h) decides everything; this passes its calls on to the page and the
// page's events back.
//
// The page (web/index.html) hands the module an object `page` with these functions:
//   show(rgba, width, height, graphics, index)  the screen as RGBA bytes at the mode's size
//   title(text)                                 the run's state, as the window's title
//   fullscreen()                                F11: the page does it itself
//   capture()                                   "exact" or "shown": how Save PNG takes it
//   save(picture)                               F12's screenshot, as the native one takes
//                                               it: {how, width, height, pixels (one
//                                               palette index each), palette (RGB bytes),
//                                               resolution: [across, down] (pHYs)}, for
//                                               the page to wrap in a PNG file
//   keep(picture)                               the same, once for each way, of the last
//                                               picture as the run ends (for a Save after)
//   state(name)                                 "running", "paused" or "fast", at each
//                                               change (optional)
//   keys(text)                                  F1's list of the keys (optional)
//   wait(name)                                  "key", "line", "end" or "": what the run
//                                               waits on the user for (optional)
//   pictureSize()                               the picture's size on the screen, in
//                                               device pixels: [width, height] (optional)
//   hint(rgba, width, height, x, y)             the lines said over the picture, drawn
//                                               at (x, y) of it; width 0: none (optional)
//   seek(seconds)                               Left, Right, Home: the page seeks (optional)
//   input(line)                                 each read of the program's input as it is
//                                               made, a line of the keys' record (optional)
//   nextEvent()                                 the next event as text, "" when none
//                                               (page_event in live.h reads it)
// and calls the module's exported vgademo_* functions below for its controls: each is a
// command of the live screen, taken with the events; a screenshot is taken at once.
//
// A hidden tab holds the run as a pause does (the live screen's hold), and after either
// the pacer starts afresh, so nothing races to catch up. On the virtual clock the run
// yields to the browser at each refresh shown, so the page stays alive.
#include <emscripten.h>

#include <deque>
#include <string>
#include <string_view>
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
EM_JS(int, page_capture_shown, (), { return Module.page.capture() === "shown" ? 1 : 0; });
EM_JS(void, page_picture, (int keep, const char* how, const uint8_t* pixels, int width,
                           int height, const uint8_t* palette, int colours, double across,
                           double down), {
  const picture = { how: UTF8ToString(how), width, height,
    pixels: HEAPU8.slice(pixels, pixels + width * height),
    palette: HEAPU8.slice(palette, palette + colours * 3), resolution: [across, down] };
  if (keep) Module.page.keep(picture); else Module.page.save(picture);
});
EM_JS(void, page_state, (const char* name), {
  if (Module.page.state) Module.page.state(UTF8ToString(name));
});
EM_JS(int, page_keys, (const char* text), {
  if (!Module.page.keys) return 0;
  Module.page.keys(UTF8ToString(text));
  return 1;
});
EM_JS(void, page_wait, (const char* name), {
  if (Module.page.wait) Module.page.wait(UTF8ToString(name));
});
EM_JS(int, page_picture_size, (int* size), {
  if (!Module.page.pictureSize) return 0;
  const [w, h] = Module.page.pictureSize();
  HEAP32[size >> 2] = w;
  HEAP32[(size >> 2) + 1] = h;
  return 1;
});
EM_JS(void, page_hint, (const uint8_t* rgba, int width, int height, int x, int y), {
  if (Module.page.hint)
    Module.page.hint(HEAPU8.slice(rgba, rgba + width * height * 4), width, height, x, y);
});
EM_JS(int, page_seek, (double seconds), {
  if (!Module.page.seek) return 0;
  Module.page.seek(seconds);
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

// `frame` as `capture` takes it, to the page: to save now, or to keep.
void hand_over(const vga::FrameView& frame, core::Capture capture, bool keep) {
  std::vector<uint8_t> storage;
  const vga::FrameView picture = as_captured(frame, capture, storage);
  const auto rgb = rgb8_palette(picture);
  uint8_t palette[256 * 3];
  for (int i = 0; i < picture.colours; ++i) {
    palette[i * 3] = rgb[i].red;
    palette[i * 3 + 1] = rgb[i].green;
    palette[i * 3 + 2] = rgb[i].blue;
  }
  const PngResolution r = png_resolution(picture.aspect);
  page_picture(keep ? 1 : 0, capture == core::Capture::shown ? "shown" : "exact", picture.pixels,
               picture.width, picture.height, palette, picture.colours, r.across, r.down);
}

class PageBackend;
PageBackend* g_page = nullptr;  // the run's, while it lasts

class PageBackend final : public Backend {
 public:
  PageBackend() { g_page = this; }
  // The last picture stays on the page, and so does what Save PNG takes of it.
  ~PageBackend() override {
    g_page = nullptr;
    if (!last_.graphics) return;
    hand_over(last_, core::Capture::exact, true);
    hand_over(last_, core::Capture::shown, true);
  }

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
      last_pixels_.assign(frame.pixels, frame.pixels + n);
      last_ = frame;
      last_.pixels = last_pixels_.data();
    }
    show_hint();
    const auto now = Steady::now();
    return {now, now};
  }

  std::optional<Event> next_event() override {
    if (!commands_.empty()) {
      Event e = commands_.front();
      commands_.pop_front();
      return e;
    }
    char buffer[256];
    while (page_next_event(buffer, sizeof buffer) > 0)
      if (auto e = page_event(buffer)) return e;
    return std::nullopt;
  }

  void wait(std::chrono::milliseconds most) override {
    emscripten_sleep(static_cast<unsigned>(most.count()));
  }
  void set_title(const std::string& title) override { page_title(title.c_str()); }
  void toggle_fullscreen() override { page_fullscreen(); }
  // The screen as F12's screenshot takes it, handed to the page to save.
  bool save() override {
    if (const auto frame = screenshot_screen())
      hand_over(*frame, page_capture_shown() ? core::Capture::shown : core::Capture::exact, false);
    return true;
  }
  // The list shows over the picture, as in the window; the page is told of it.
  bool show_keys(const std::string& text) override {
    page_keys(text.c_str());
    return true;
  }
  void show_state(std::string_view state) override { page_state(std::string(state).c_str()); }
  void show_wait(std::string_view wait) override { page_wait(std::string(wait).c_str()); }
  void set_hint(const std::vector<std::string>& lines) override {
    if (lines == hint_lines_) return;
    hint_lines_ = lines;
    hint_size_ = {};
  }
  void yield() override { emscripten_sleep(0); }
  // A run ending in text mode leaves on the canvas the picture a screenshot keeps.
  bool keeps_last_picture() const override { return true; }
  // The page starts a fresh module at the moment itself.
  bool seek(double seconds) override { return page_seek(seconds) != 0; }

  void command(kb::Command c, bool on = true) {
    Event e{Event::Type::command};
    e.command = c;
    e.on = on;
    commands_.push_back(e);
  }

 private:
  // The hint drawn for the picture's size on the screen, made again when either changed.
  void show_hint() {
    int size[2] = {0, 0};
    if (!page_picture_size(size)) return;
    const window::Size now{size[0], size[1]};
    if (now == hint_size_) return;
    hint_size_ = now;
    const hint::Overlay o = hint::render(hint_lines_, {0, 0, now.width, now.height});
    hint_rgba_.resize(o.pixels.size() * 4);
    for (size_t i = 0; i < o.pixels.size(); ++i) {
      const uint32_t p = o.pixels[i];
      hint_rgba_[i * 4] = static_cast<uint8_t>(p >> 16);
      hint_rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
      hint_rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
      hint_rgba_[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    page_hint(hint_rgba_.data(), o.at.width, o.at.height, o.at.x, o.at.y);
  }

  std::vector<uint8_t> rgba_, hint_rgba_;
  std::vector<std::string> hint_lines_;
  window::Size hint_size_;
  std::deque<Event> commands_;
  vga::FrameView last_;
  std::vector<uint8_t> last_pixels_;
};

void command(kb::Command c, bool on = true) {
  if (g_page) g_page->command(c, on);
}

}  // namespace

}  // namespace platform::screen::live

// The page's controls.
extern "C" {
using platform::screen::keyboard::Command;
EMSCRIPTEN_KEEPALIVE void vgademo_pause() {
  platform::screen::live::command(Command::pause);
}
EMSCRIPTEN_KEEPALIVE void vgademo_step() {
  platform::screen::live::command(Command::step);
}
EMSCRIPTEN_KEEPALIVE void vgademo_slower() {
  platform::screen::live::command(Command::slower);
}
EMSCRIPTEN_KEEPALIVE void vgademo_faster() {
  platform::screen::live::command(Command::faster);
}
EMSCRIPTEN_KEEPALIVE void vgademo_fast(int on) {
  platform::screen::live::command(Command::fast_forward, on != 0);
}
EMSCRIPTEN_KEEPALIVE void vgademo_fullscreen() {
  platform::screen::live::command(Command::fullscreen);
}
EMSCRIPTEN_KEEPALIVE void vgademo_stop() {
  platform::screen::live::command(Command::quit);
}
// At once, not with the events: it only looks at the screen, and may be asked while the
// program waits for a typed line and takes no events. 0: no live screen to take it from.
EMSCRIPTEN_KEEPALIVE int vgademo_screenshot() {
  return platform::screen::live::g_page && platform::screen::live::g_page->save() ? 1 : 0;
}
}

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
