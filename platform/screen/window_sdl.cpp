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

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/pacing.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/window.h"

namespace platform::screen {

void window::set_presented_hook(PresentedHook hook) {
  detail::state().presented_hook = std::move(hook);
}

namespace {

using Steady = std::chrono::steady_clock;
namespace kb = keyboard;

// SDL's key codes of the keys the keyboard tells apart; letters are Key::letter.
constexpr std::array<std::pair<SDL_Keycode, kb::Key>, 27> kKeys{{
    {SDLK_ESCAPE, kb::Key::escape},
    {SDLK_TAB, kb::Key::tab},
    {SDLK_RETURN, kb::Key::enter},
    {SDLK_KP_ENTER, kb::Key::keypad_enter},
    {SDLK_BACKSPACE, kb::Key::backspace},
    {SDLK_F1, kb::Key::f1},
    {SDLK_F2, kb::Key::f2},
    {SDLK_F3, kb::Key::f3},
    {SDLK_F4, kb::Key::f4},
    {SDLK_F5, kb::Key::f5},
    {SDLK_F6, kb::Key::f6},
    {SDLK_F7, kb::Key::f7},
    {SDLK_F8, kb::Key::f8},
    {SDLK_F9, kb::Key::f9},
    {SDLK_F10, kb::Key::f10},
    {SDLK_F11, kb::Key::f11},
    {SDLK_F12, kb::Key::f12},
    {SDLK_HOME, kb::Key::home},
    {SDLK_UP, kb::Key::up},
    {SDLK_PAGEUP, kb::Key::page_up},
    {SDLK_LEFT, kb::Key::left},
    {SDLK_RIGHT, kb::Key::right},
    {SDLK_END, kb::Key::end},
    {SDLK_DOWN, kb::Key::down},
    {SDLK_PAGEDOWN, kb::Key::page_down},
    {SDLK_INSERT, kb::Key::insert},
    {SDLK_DELETE, kb::Key::del},
}};

kb::Press press_of(const SDL_KeyboardEvent& k) {
  kb::Press p;
  const SDL_Keycode key = k.keysym.sym;
  if (key >= SDLK_a && key <= SDLK_z) {
    p.key = kb::Key::letter;
    p.letter = static_cast<char>('a' + (key - SDLK_a));
  } else {
    for (const auto& [code, named] : kKeys)
      if (code == key) {
        p.key = named;
        break;
      }
  }
  p.alt = (k.keysym.mod & KMOD_ALT) != 0;
  p.ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
  p.repeat = k.repeat != 0;
  return p;
}

class SdlWindow final : public Presenter, public dos::KeySource {
 public:
  SdlWindow(std::string_view program, const core::Settings& settings)
      : program_(program),
        state_(program_, settings.speed),
        pacing_(settings.clock == core::ClockMode::real, std::nullopt) {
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
    update_title();
    present();
    dos::set_key_source(this);
  }

  ~SdlWindow() override { close(); }

  void on_refresh(uint64_t index, core::Nanos) override {
    switch (pacing_.on_refresh(Steady::now(), core::real_pacer().rate())) {
      case pacing::Step::present:
        take_events();
        present();
        if (const auto& hook = detail::state().presented_hook) hook(index, last_present_);
        break;
      case pacing::Step::events:
        take_events();
        break;
      case pacing::Step::nothing:
        break;
    }
  }

  bool finish() override {
    close();
    return true;
  }

  char read_key() override {
    take_events();
    if (!keys_.ready()) {
      // The program may have drawn since the last refresh: show what it waits over.
      present();
      while (!keys_.ready()) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100)) handle(e);
        take_events();
        if (redraw_) present();
      }
      // Real time ran on while the emulated PC stood still; do not make up for it.
      core::real_pacer().resync();
    }
    return *keys_.read();
  }

 private:
  void close() {
    if (!window_) return;
    dos::set_key_source(nullptr);
    state_.set_fast_forward(false);
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Everything that is waiting; a pause holds here until it is lifted.
  void take_events() {
    pacing_.took_events(Steady::now());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (state_.paused() && !holding_) hold_while_paused();
  }

  void hold_while_paused() {
    holding_ = true;
    present();
    while (state_.paused()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) handle(e);
      while (SDL_PollEvent(&e)) handle(e);
      if (redraw_) present();
    }
    holding_ = false;
    state_.resumed();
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
        keys_.push(kb::to_codes(e.text.text));
        break;
      default:
        break;
    }
  }

  void key_down(const SDL_KeyboardEvent& k) {
    const kb::Decision d = kb::decide(press_of(k));
    switch (d.command) {
      case kb::Command::quit:
        core::end_program(core::kExitUserQuit);
      case kb::Command::fast_forward:
        set_fast_forward(true);
        break;
      case kb::Command::fullscreen:
        toggle_fullscreen();
        break;
      case kb::Command::screenshot:
        screenshot();
        break;
      case kb::Command::pause:
        state_.toggle_pause();
        update_title();
        break;
      case kb::Command::send:
        keys_.push(d.code);
        break;
      case kb::Command::none:
        break;
    }
  }

  void set_fast_forward(bool on) {
    if (state_.set_fast_forward(on)) update_title();
  }

  void toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      core::report(std::string("fullscreen: ") + SDL_GetError());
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
      core::report("screenshot: the screen is in text mode, there is no picture to write");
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
      core::report("screenshot " + name.string());
    } catch (const OutputError& e) {
      core::report(std::string("screenshot: ") + e.what());
    }
  }

  void update_title() { SDL_SetWindowTitle(window_, state_.title().c_str()); }

  void present() {
    redraw_ = false;
    draw();
    last_present_ = Steady::now();
    pacing_.presented(last_present_);
  }

  void draw() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
      if (!surface_failed_) core::report(std::string("window: ") + SDL_GetError());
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
  pacing::RunState state_;
  pacing::RefreshPacing pacing_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  window::Size windowed_;
  bool holding_ = false, redraw_ = false, surface_failed_ = false;
  Steady::time_point last_present_{};
  kb::KeyBuffer keys_;
};

}  // namespace

std::unique_ptr<Presenter> make_window(std::string_view program, const core::Settings& settings) {
  return std::make_unique<SdlWindow>(program, settings);
}

}  // namespace platform::screen
