// The SDL2 window: shows the emulated screen at every refresh and is the emulated PC's
// keyboard while it is open.
//
// screen::start() makes it (make_window) when VGADEMO_DISPLAY is window and registers it
// as a refresh listener; finish() closes it. At each refresh it takes adapter().frame(),
// the screen at that one virtual moment, and draws it through rgb8_palette into the
// window's surface: 4:3, nearest-neighbour, the largest whole scale that fits, black
// around it; black in text mode. With the real clock at rate 1 every refresh is shown,
// after the pacer has brought real time up to the refresh's moment. Fast-forwarding, or
// on the virtual clock, refreshes come faster than a display can show them, so it shows
// at most one per real refresh period and only takes the events in between.
//
// Keys the window keeps for itself: Esc (ends the run, exit 130, as closing the window
// does), Alt+Enter and F11 (fullscreen), F12 (a numbered PNG screenshot in the current
// directory), Tab held (8x), P (pause). Every other key goes to the emulated keyboard
// (dos::KeySource), whose buffer holds 15 keys as the BIOS's does.
#include <SDL.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"

namespace platform::screen {

namespace window {
namespace {
PresentedHook& presented_hook() {
  static PresentedHook hook;
  return hook;
}
}  // namespace
void set_presented_hook(PresentedHook hook) {
  presented_hook() = std::move(hook);
}
}  // namespace window

namespace {

using Steady = std::chrono::steady_clock;

constexpr double kFastForwardRate = 8.0;
constexpr size_t kKeyBufferKeys = 15;
constexpr auto kRefreshPeriod =
    std::chrono::nanoseconds(core::kSecond * 1000 / core::kRefreshMilliHertz);
constexpr auto kEventPumpPeriod = std::chrono::milliseconds(2);

void say(const std::string& line) {
  *core::streams().err << "vgademo: " << line << '\n';
}

std::string speed_text(double speed) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", speed);
  return text;
}

// A key as the keyboard sends it: one byte, or 0 then a scan code.
struct Key {
  char first;
  char second;
};

// The two-part code of a key that sends no character, if it has one.
std::optional<uint8_t> scan_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_F1:
      return 59;
    case SDLK_F2:
      return 60;
    case SDLK_F3:
      return 61;
    case SDLK_F4:
      return 62;
    case SDLK_F5:
      return 63;
    case SDLK_F6:
      return 64;
    case SDLK_F7:
      return 65;
    case SDLK_F8:
      return 66;
    case SDLK_F9:
      return 67;
    case SDLK_F10:
      return 68;
    case SDLK_HOME:
      return 71;
    case SDLK_UP:
      return 72;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_END:
      return 79;
    case SDLK_DOWN:
      return 80;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    default:
      return std::nullopt;
  }
}

// UTF-8 text of a typed character -> its code page 437 byte.
const std::map<std::string, char>& cp437_of_utf8() {
  static const std::map<std::string, char> table = [] {
    std::map<std::string, char> t;
    for (int b = 128; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      t.emplace(dos::cp437_to_utf8(std::string_view(&byte, 1)), byte);
    }
    return t;
  }();
  return table;
}

class SdlWindow final : public Presenter, public dos::KeySource {
 public:
  explicit SdlWindow(std::string_view program) : program_(program) {
    // The window's own framebuffer (shared memory on X11) rather than a GPU texture: the
    // bytes drawn are the bytes shown, and no GL driver is loaded for a 2D picture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw OutputError(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
      SDL_DisplayMode mode{};
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = SDL_Rect{0, 0, mode.w, mode.h};
    }
    const window::Size size =
        window::first_window_size({usable.w, usable.h - window::kTitleBarAllowance});
    window_ = SDL_CreateWindow(program_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      const std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      throw OutputError("cannot open a window: " + why);
    }
    speed_ = core::settings().speed;
    update_title();
    present();
    dos::set_key_source(this);
  }

  ~SdlWindow() override { close(); }

  void on_refresh(uint64_t index, core::Nanos) override {
    const auto now = Steady::now();
    const bool every_refresh =
        core::settings().clock == core::ClockMode::real && core::real_pacer().rate() == 1.0;
    if (every_refresh || now - last_present_ >= kRefreshPeriod) {
      take_events();
      present();
      last_present_ = Steady::now();
      if (const auto& hook = window::presented_hook()) hook(index, last_present_);
    } else if (now - last_pump_ >= kEventPumpPeriod) {
      take_events();
    }
  }

  bool finish() override {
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
      // The program may have drawn since the last refresh: show what it waits over.
      present();
      while (keys_.empty()) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100)) handle(e);
        take_events();
        if (redraw_) present();
      }
      // Real time ran on while the emulated PC stood still; do not make up for it.
      core::real_pacer().resync();
    }
    const Key k = keys_.front();
    keys_.pop_front();
    if (k.first == 0) pending_second_ = k.second;
    return k.first;
  }

 private:
  void close() {
    if (!window_) return;
    dos::set_key_source(nullptr);
    if (fast_forward_) core::real_pacer().set_rate(1.0);
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Everything that is waiting; a pause holds here until it is lifted.
  void take_events() {
    last_pump_ = Steady::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (paused_ && !holding_) hold_while_paused();
  }

  void hold_while_paused() {
    holding_ = true;
    present();
    while (paused_) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) handle(e);
      while (SDL_PollEvent(&e)) handle(e);
      if (redraw_) present();
    }
    holding_ = false;
    core::real_pacer().resync();
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        core::end_program(core::kExitUserQuit);
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            core::end_program(core::kExitUserQuit);
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            redraw_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // The Tab's release may go to another window.
            set_fast_forward(false);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        key_down(e.key);
        break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_TAB) set_fast_forward(false);
        break;
      case SDL_TEXTINPUT:
        text_input(e.text.text);
        break;
      default:
        break;
    }
  }

  void key_down(const SDL_KeyboardEvent& k) {
    const SDL_Keycode key = k.keysym.sym;
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
    if (key == SDLK_ESCAPE) core::end_program(core::kExitUserQuit);
    if (key == SDLK_TAB) {
      if (!k.repeat) set_fast_forward(true);
      return;
    }
    if (k.repeat && (key == SDLK_F11 || key == SDLK_F12 || key == SDLK_p || alt)) return;
    if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt)) {
      toggle_fullscreen();
      return;
    }
    if (key == SDLK_F12) {
      screenshot();
      return;
    }
    if (key == SDLK_p && !ctrl && !alt) {
      paused_ = !paused_;
      update_title();
      return;
    }
    // Keys that type no text; the text of the others comes as SDL_TEXTINPUT.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
      push_key({'\r', 0});
    } else if (key == SDLK_BACKSPACE) {
      push_key({'\b', 0});
    } else if (ctrl && key >= SDLK_a && key <= SDLK_z) {
      push_key({static_cast<char>(key - SDLK_a + 1), 0});
    } else if (const auto scan = scan_code(key)) {
      push_key({0, static_cast<char>(*scan)});
    }
  }

  void text_input(const char* utf8) {
    const std::string text(utf8);
    for (size_t i = 0; i < text.size();) {
      const auto lead = static_cast<unsigned char>(text[i]);
      const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string ch = text.substr(i, n);
      i += n;
      if (n == 1) {
        // P is the pause key; its text is not a key press of the program's.
        if (ch == "p" || ch == "P") continue;
        push_key({ch[0], 0});
      } else if (const auto it = cp437_of_utf8().find(ch); it != cp437_of_utf8().end()) {
        push_key({it->second, 0});
      }
    }
  }

  void push_key(Key k) {
    if (keys_.size() < kKeyBufferKeys) keys_.push_back(k);
  }

  void set_fast_forward(bool on) {
    if (on == fast_forward_) return;
    fast_forward_ = on;
    core::real_pacer().set_rate(on ? kFastForwardRate : 1.0);
    update_title();
  }

  void toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      say(std::string("fullscreen: ") + SDL_GetError());
      return;
    }
    // Back to the size it had: without a window manager to confirm sizes, SDL would
    // otherwise go on drawing for the desktop's size into the smaller window.
    if (full) SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    redraw_ = true;
  }

  void screenshot() {
    const vga::FrameView frame = vga::adapter().frame();
    if (!frame.graphics) {
      say("screenshot: the screen is in text mode, there is no picture to write");
      return;
    }
    std::filesystem::path name;
    for (int n = 1;; ++n) {
      char text[16];
      std::snprintf(text, sizeof text, "-%03d.png", n);
      name = program_ + text;
      std::error_code ec;
      if (!std::filesystem::exists(name, ec) || n == 9999) break;
    }
    try {
      write_png(name, frame);
      say("screenshot " + name.string());
    } catch (const OutputError& e) {
      say(std::string("screenshot: ") + e.what());
    }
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
    SDL_SetWindowTitle(window_, title.c_str());
  }

  void present() {
    redraw_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
      if (!surface_failed_) say(std::string("window: ") + SDL_GetError());
      surface_failed_ = true;
      return;
    }
    const vga::FrameView frame = vga::adapter().frame();
    const window::Size size{surface->w, surface->h};
    const window::Rect rect =
        window::picture_rect(window::base_size(frame.width, frame.height, frame.aspect), size);
    const bool direct = surface->format->BytesPerPixel == 4;
    SDL_Surface* target = direct ? surface : staging(size);
    if (!target) return;
    const auto rgb = rgb8_palette(frame);
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
      colours[i] = SDL_MapRGB(target->format, rgb[i].red, rgb[i].green, rgb[i].blue);
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    window::draw_picture(frame, colours, black, rect, static_cast<uint32_t*>(target->pixels), size,
                         target->pitch / 4);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (!direct) SDL_BlitSurface(target, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window_);
  }

  // A 32-bit surface to draw into when the window's own is not 32-bit.
  SDL_Surface* staging(window::Size size) {
    if (staging_ && (staging_->w != size.width || staging_->h != size.height)) {
      SDL_FreeSurface(staging_);
      staging_ = nullptr;
    }
    if (!staging_)
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
    return staging_;
  }

  std::string program_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  std::optional<double> speed_;
  window::Size windowed_;
  bool paused_ = false, holding_ = false, fast_forward_ = false;
  bool redraw_ = false, surface_failed_ = false;
  Steady::time_point last_present_{}, last_pump_{};
  std::deque<Key> keys_;
  std::optional<char> pending_second_;
};

}  // namespace

std::unique_ptr<Presenter> make_window(std::string_view program) {
  return std::make_unique<SdlWindow>(program);
}

}  // namespace platform::screen

#if defined(__SANITIZE_ADDRESS__)
// SDL keeps the session bus open for the life of the process (the screensaver and input
// methods talk over it), and libdbus never frees its connection table.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif
