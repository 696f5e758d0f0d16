// The SDL2 window: shows the emulated screen and is the emulated PC's keyboard while it
// is open.
//
// screen::start() makes it (make_window) when VGADEMO_DISPLAY is window, with the
// settings of the run, and registers it as a refresh listener; finish() closes it. What
// it presents is adapter().frame(), the screen at one virtual moment, through
// rgb8_palette into a streaming texture of the mode's own size, which SDL's renderer
// scales (VGADEMO_SCALE: nearest by whole factors, or sharp) and presents, black around
// it and black in text mode. Where no renderer starts it draws on the CPU into the
// window's surface instead. Which refreshes are presented (all of them, one per display
// refresh with VGADEMO_VSYNC, at most one per refresh period when fast) is pacing.h's
// choice; the keys are keyboard.h's. This file keeps only SDL's lifetime, its events and
// the drawing.
//
// Keys the window keeps for itself: Esc (ends the run, exit 130, as closing the window
// does), Alt+Enter and F11 (fullscreen), F12 (a numbered PNG screenshot in the current
// directory), Tab held (8x), P (pause). Every other key goes to the emulated keyboard
// (dos::KeySource), whose buffer holds 15 keys as the BIOS's does.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/pacing.h"
#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"
#include "platform/screen/screen_state.h"
#include "platform/screen/window.h"
#include "window_icon.h"

namespace platform::screen {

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

// The displays the environment names, each with SDL's video driver for it.
struct Display {
  const char* driver;
  std::string where;  // as the user set it: "DISPLAY=:0"
};
std::vector<Display> named_displays() {
  std::vector<Display> displays;
  if (const char* x = std::getenv("DISPLAY"); x && *x)
    displays.push_back({"x11", std::string("DISPLAY=") + x});
  if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w)
    displays.push_back({"wayland", std::string("WAYLAND_DISPLAY=") + w});
  return displays;
}

window::Size usable_area() {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) usable = SDL_Rect{0, 0, mode.w, mode.h};
  }
  return {usable.w, usable.h};
}

window::Size base_of(const vga::FrameView& frame) {
  if (!frame.graphics) return window::kStandardBase;
  return window::base_size(frame.width, frame.height, frame.aspect);
}

bool surface_only() {
  return detail::state().surface_only;
}

// SDL's video, started once for the process and left up: a GL driver loaded and
// unloaded with every window (the tests open many) leaves a connection to the display
// behind each time.
void start_video() {
  static bool up = false;
  if (up) return;
  // Ctrl+C and SIGTERM stay vgademo's own, so a run ends the way it always does.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (const char* named = std::getenv("SDL_VIDEODRIVER"); named && *named) {
    // The user's choice, whatever it is (SDL reads it itself).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw OutputError(std::string("cannot open a window with SDL_VIDEODRIVER=") + named + ": " +
                        SDL_GetError());
    up = true;
    return;
  }
  // Only the drivers of the displays named, one after the other: never SDL's offscreen
  // or dummy stand-ins, which would run on showing nothing.
  std::string tried;
  for (const Display& d : named_displays()) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, d.driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      up = true;
      return;
    }
    tried += (tried.empty() ? "" : "; ") + d.where + " cannot be reached (" + SDL_GetError() + ")";
  }
  throw OutputError(
      "cannot open a window: " +
      (tried.empty() ? std::string("neither DISPLAY nor WAYLAND_DISPLAY is set") : tried));
}

class SdlWindow final : public Presenter, public dos::KeySource, private kb::Actions {
 public:
  SdlWindow(std::string_view program, const core::Settings& settings)
      : program_(program),
        state_(program_, settings.speed),
        real_clock_(settings.clock == core::ClockMode::real),
        sharp_(settings.scale == core::Scale::sharp),
        pacing_(real_clock_, std::nullopt) {
    start_video();
    usable_ = usable_area();
    first_base_ = base_of(vga::adapter().frame());
    first_size_ = window::first_window_size(first_base_, usable_);
    window_ = SDL_CreateWindow(program_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               first_size_.width, first_size_.height, SDL_WINDOW_RESIZABLE);
    if (!window_) throw OutputError(std::string("cannot open a window: ") + SDL_GetError());
    // The icon the desktop shows for vgademo, made from the programs' screenshots.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize, 32,
            kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
    start_renderer(settings.vsync);
    update_title();
    present();
    dos::set_key_source(this);
  }

  ~SdlWindow() override { close(); }

  void on_refresh(uint64_t index, core::Nanos) override {
    std::optional<Steady::time_point> next_due;
    if (real_clock_)
      next_due = Steady::time_point(
          std::chrono::nanoseconds(core::real_pacer().due(core::refresh_time(index + 1))));
    switch (pacing_.on_refresh(Steady::now(), core::real_pacer().rate(), next_due)) {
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
  // SDL's renderer, in step with the display when asked and able; the GPU scales. Where
  // there is no GPU, SDL's software renderer; where no renderer starts, the window's own
  // surface, drawn on the CPU.
  void start_renderer(bool vsync) {
    const Uint32 in_step = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    std::string why;
    if (!surface_only()) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | in_step);
      if (renderer_ && on_software_gl()) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
      if (!renderer_) {
        // Straight into the window's framebuffer (shared memory on X11), not through a GL
        // texture; and with no display to wait for (it would only sleep), so the display
        // clock below runs by itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      }
      if (!renderer_) why = SDL_GetError();
    }
    if (!renderer_) {
      static bool said = false;
      if (!surface_only() && !said)
        core::report("window: no renderer starts (" + why +
                     "); drawing on the CPU into the window, without vsync");
      said = true;
      // The window's own framebuffer (shared memory on X11): no GL driver for it.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    max_texture_side_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : 8192,
                                 info.max_texture_height > 0 ? info.max_texture_height : 8192);
    if (vsync) {
      SDL_DisplayMode mode{};
      const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : 60;
      pacing_ = pacing::RefreshPacing(
          real_clock_,
          pacing::DisplayClock(std::chrono::nanoseconds(core::kSecond / hz), Steady::now()));
    }
  }

  // A GL renderer on a rasterizer that runs on the CPU (Mesa's llvmpipe, as on a virtual
  // X server or a machine without GPU drivers) costs ten times the CPU of SDL's software
  // renderer for the same picture. Kept when the user asks for it in SDL_RENDER_DRIVER.
  bool on_software_gl() const {
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    if (named && *named) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name ||
        std::string_view(info.name).substr(0, 6) != "opengl")
      return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string ? get_string(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    const std::string_view gl(reinterpret_cast<const char*>(name));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
      if (gl.find(cpu) != std::string_view::npos) return true;
    return false;
  }

  void close() {
    if (!window_) return;
    dos::set_key_source(nullptr);
    state_.set_fast_forward(false);
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    for (SDL_Texture* t : {screen_, prescaled_})
      if (t) SDL_DestroyTexture(t);
    screen_ = prescaled_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  // Everything that is waiting; a pause holds here until it is lifted. A stop asked by
  // a signal ends the run here too, where the window holds the emulated PC still and no
  // refresh comes to see it.
  void take_events() {
    pacing_.took_events(Steady::now());
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (const int s = core::stop_signal()) core::end_program(core::kExitSignalBase + s);
    if (state_.paused() && !holding_) hold_while_paused();
  }

  void hold_while_paused() {
    holding_ = true;
    present();
    while (state_.paused()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) handle(e);
      while (SDL_PollEvent(&e)) handle(e);
      if (const int s = core::stop_signal()) core::end_program(core::kExitSignalBase + s);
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
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Sized by the user (or a window manager): it keeps that size from now on.
            if (window::Size{e.window.data1, e.window.data2} != first_size_) keep_first_ = false;
            redraw_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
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

  void key_down(const SDL_KeyboardEvent& k) { kb::carry_out(kb::decide(press_of(k)), *this); }

  void fast_forward(bool on) override { set_fast_forward(on); }
  void screenshot() override { state_.screenshot(); }
  void toggle_pause() override {
    state_.toggle_pause();
    update_title();
  }
  void send(kb::Code code) override { keys_.push(code); }

  void set_fast_forward(bool on) {
    if (state_.set_fast_forward(on)) update_title();
  }

  bool fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  void toggle_fullscreen() override {
    const bool full = fullscreen();
    keep_first_ = false;
    if (!full) {
      SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
      SDL_GetWindowPosition(window_, &windowed_at_.x, &windowed_at_.y);
      // The display's whole area first: without a window manager to grant the fullscreen
      // size, the window takes it itself, and SDL never draws for a size it has not got.
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
      }
    }
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      core::report(std::string("fullscreen: ") + SDL_GetError());
      return;
    }
    if (full) {
      // Back to the size and place it had, which no window manager may restore.
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_at_.x, windowed_at_.y);
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    redraw_ = true;
  }

  void update_title() { SDL_SetWindowTitle(window_, state_.title().c_str()); }

  // A new mode while the window still has the size it was opened with: the size the new
  // mode's picture would have opened it with.
  void follow_mode(const vga::FrameView& frame) {
    if (!keep_first_ || !frame.graphics) return;
    const window::Size base = base_of(frame);
    if (base == first_base_) return;
    first_base_ = base;
    window::Size now;
    SDL_GetWindowSize(window_, &now.width, &now.height);
    if (now != first_size_ || fullscreen()) {
      keep_first_ = false;
      return;
    }
    first_size_ = window::first_window_size(base, usable_);
    SDL_SetWindowSize(window_, first_size_.width, first_size_.height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  void present() {
    redraw_ = false;
    const vga::FrameView frame = vga::adapter().frame();
    follow_mode(frame);
    Steady::time_point submitted;
    if (renderer_) {
      render(frame);
      submitted = Steady::now();
      SDL_RenderPresent(renderer_);
    } else {
      draw_on_surface(frame);
      submitted = Steady::now();
    }
    last_present_ = Steady::now();
    pacing_.presented(submitted, last_present_);
  }

  static uint32_t xrgb(Rgb8 c) {
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
  }

  // The screen into a texture of its own size, one 32-bit pixel per screen pixel.
  bool upload(const vga::FrameView& frame) {
    if (!screen_ || screen_size_ != window::Size{frame.width, frame.height}) {
      if (screen_) SDL_DestroyTexture(screen_);
      screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  frame.width, frame.height);
      screen_size_ = {frame.width, frame.height};
      if (!screen_) return render_failed("texture");
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    }
    const auto rgb = rgb8_palette(frame);
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = xrgb(rgb[i]);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(screen_, nullptr, &pixels, &pitch) != 0) return render_failed("texture");
    for (int y = 0; y < frame.height; ++y) {
      const uint8_t* src = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.width;
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                              static_cast<std::ptrdiff_t>(y) * pitch);
      for (int x = 0; x < frame.width; ++x) out[x] = colours[src[x]];
    }
    SDL_UnlockTexture(screen_);
    return true;
  }

  // VGADEMO_SCALE=sharp: the screen scaled up by whole factors on the GPU, to be scaled
  // the rest of the way linearly; null where the renderer cannot draw into a texture.
  SDL_Texture* prescale(const vga::FrameView& frame, window::Rect shown) {
    const window::Size k = window::sharp_prescale({frame.width, frame.height},
                                                  {shown.width, shown.height}, max_texture_side_);
    const window::Size size{frame.width * k.width, frame.height * k.height};
    if (!prescaled_ || prescaled_size_ != size) {
      if (prescaled_) SDL_DestroyTexture(prescaled_);
      prescaled_ = SDL_RenderTargetSupported(renderer_)
                       ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_TARGET, size.width, size.height)
                       : nullptr;
      prescaled_size_ = size;
      if (!prescaled_) {
        render_failed("sharp scaling (drawn nearest instead)");
        return nullptr;
      }
      SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(renderer_, prescaled_);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return prescaled_;
  }

  void render(const vga::FrameView& frame) {
    window::Size out;
    SDL_GetRendererOutputSize(renderer_, &out.width, &out.height);
    SDL_Texture* texture = nullptr;
    window::Rect rect;
    if (frame.graphics && frame.pixels && frame.width > 0 && frame.height > 0 && upload(frame)) {
      const window::Size base = base_of(frame);
      texture = screen_;
      rect = window::picture_rect(base, out);
      if (sharp_) {
        const window::Rect fill = window::fill_rect(base, out);
        if (SDL_Texture* t = prescale(frame, fill)) texture = t, rect = fill;
      }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!texture) {
      SDL_RenderClear(renderer_);
      return;
    }
    // Black only around the picture: on the software renderer a whole clear is a second
    // write of every pixel the picture covers.
    const SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
    const SDL_Rect around[] = {{0, 0, out.width, r.y},
                               {0, r.y + r.h, out.width, out.height - r.y - r.h},
                               {0, r.y, r.x, r.h},
                               {r.x + r.w, r.y, out.width - r.x - r.w, r.h}};
    SDL_RenderFillRects(renderer_, around, 4);
    SDL_RenderCopy(renderer_, texture, nullptr, &r);
  }

  bool render_failed(const std::string& what) {
    if (!render_failed_) core::report("window: " + what + ": " + SDL_GetError());
    render_failed_ = true;
    return false;
  }

  void draw_on_surface(const vga::FrameView& frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
      if (!render_failed_) core::report(std::string("window: ") + SDL_GetError());
      render_failed_ = true;
      return;
    }
    const window::Size size{surface->w, surface->h};
    const window::Rect rect = window::picture_rect(base_of(frame), size);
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
  bool real_clock_, sharp_;
  pacing::RefreshPacing pacing_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture *screen_ = nullptr, *prescaled_ = nullptr;
  window::Size screen_size_, prescaled_size_;
  int max_texture_side_ = 8192;
  SDL_Surface* staging_ = nullptr;
  window::Size usable_, first_base_, first_size_, windowed_;
  SDL_Point windowed_at_{};
  bool keep_first_ = true;
  bool holding_ = false, redraw_ = false, render_failed_ = false;
  Steady::time_point last_present_{};
  kb::KeyBuffer keys_;
};

}  // namespace

}  // namespace platform::screen

// The module's entry point, which window_module.cpp looks up; the caller owns the window.
extern "C" platform::screen::Presenter* vgademo_make_window(
    std::string_view program, const platform::core::Settings& settings) {
  return new platform::screen::SdlWindow(program, settings);
}
