// The SDL2 back end of the live screen, the whole of the window's module
// (vgademo-window.so): SDL's lifetime, its events as the live screen's, the drawing, the
// window's size and fullscreen. What it presents is the frame the live screen hands it,
// in a streaming texture of the mode's own size, which SDL's renderer scales
// (VGADEMO_SCALE: by whole factors, or sharp's one smooth step after them) and presents, black around it and
// black in text mode. Where no renderer starts it draws on the CPU into the window's
// surface instead. Which refreshes, what the keys do, pause and title are the live
// screen's (live.h). It calls nothing of the program that loads it: what it needs comes
// in the WindowRequest.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/live/backend.h"
#include "platform/screen/live/hint.h"
#include "platform/screen/live/layout.h"
#include "window_icon.h"

namespace platform::screen::live {

namespace {

namespace kb = keyboard;

// SDL's key codes of the keys the keyboard tells apart; letters are Key::letter.
constexpr std::array<std::pair<SDL_Keycode, kb::Key>, 30> kKeys{{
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
    {SDLK_PAUSE, kb::Key::pause},
    {SDLK_LEFTBRACKET, kb::Key::bracket_left},
    {SDLK_RIGHTBRACKET, kb::Key::bracket_right},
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

// The window class of every program's window, as the desktop entry names it.
constexpr const char* kWindowClass = "vgademo";

// SDL's video, started once for the process and left up: a GL driver loaded and
// unloaded with every window (the tests open many) leaves a connection to the display
// behind each time.
void start_video(const std::vector<WindowRequest::Display>& displays) {
  static bool up = false;
  if (up) return;
  // Ctrl+C and SIGTERM stay vgademo's own, so a run ends the way it always does.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Every program's window is of the class the menu entry names (StartupWMClass), so a
  // dock matches them. SDL reads it only from the environment, where the user's own
  // still wins; this is before any thread of ours can read the environment.
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
    ::setenv(name, kWindowClass, 0);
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
  for (const WindowRequest::Display& d : displays) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, d.driver.c_str());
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

// The keys X holds down, by X key code, asked of the X library SDL has loaded (none where
// the display is not X's). SDL itself sends no press for a key already down as a window
// takes the keyboard, but X's key repeat then sends presses that SDL takes as new ones.
std::set<unsigned> x_keys_down(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  using QueryKeymap = int (*)(::Display*, char[32]);
  static const auto query = [] {
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return x11 ? reinterpret_cast<QueryKeymap>(::dlsym(x11, "XQueryKeymap")) : nullptr;
  }();
  char keys[32] = {};
  if (!query || !query(info.info.x11.display, keys)) return {};
  std::set<unsigned> down;
  for (unsigned code = 0; code < 256; ++code)
    if (keys[code / 8] & (1 << (code % 8))) down.insert(code);
  return down;
}

// Set once the X server the window is on went away (it ended, a forwarded connection
// dropped). Xlib then calls these instead of its own, which would end the process with
// its own line: nothing more is asked of that display, and the live screen ends the run
// its way, with what it made kept.
std::atomic<bool> g_display_lost = false;

int on_io_error(::Display*) {
  g_display_lost = true;
  return 0;
}

void on_io_error_exit(::Display*, void*) {
  g_display_lost = true;
}

// Watches the X display `window` is on, where the X library SDL loaded can be asked to
// let the process live on after its connection is gone.
void watch_display(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using SetExitHandler = void (*)(::Display*, void (*)(::Display*, void*), void*);
  using IoHandler = int (*)(::Display*);
  using SetIoHandler = IoHandler (*)(IoHandler);
  const auto set_exit = reinterpret_cast<SetExitHandler>(::dlsym(x11, "XSetIOErrorExitHandler"));
  const auto set_io = reinterpret_cast<SetIoHandler>(::dlsym(x11, "XSetIOErrorHandler"));
  if (!set_exit || !set_io) return;  // an X library too old to let us live on
  set_exit(info.info.x11.display, on_io_error_exit, nullptr);
  set_io(on_io_error);
}

class SdlWindow final : public Backend {
 public:
  explicit SdlWindow(const WindowRequest& request)
      : scale_(request.scale),
        look_(request.look),
        surface_only_(request.surface_only),
        report_(request.report) {
    start_video(request.displays);
    for (const WindowRequest::Display& d : request.displays)
      if (SDL_strcasecmp(SDL_GetCurrentVideoDriver(), d.driver.c_str()) == 0 && where_.empty())
        where_ = d.where;
    usable_ = usable_area();
    first_base_ = base_of(request.first);
    first_size_ = window::first_window_size(first_base_, usable_);
    window_ = SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, first_size_.width, first_size_.height,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) throw OutputError(std::string("cannot open a window: ") + SDL_GetError());
    // The icon the desktop shows for vgademo, made from the programs' screenshots.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize, 32,
            kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
    start_renderer(request.vsync);
    // X's own events, to know a key held from before the window had the keyboard.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    watch_display(window_);
  }

  ~SdlWindow() override {
    // Nothing is asked of a display that is gone: the process ends soon after.
    if (g_display_lost) return;
    if (staging_) SDL_FreeSurface(staging_);
    for (SDL_Texture* t : {screen_, prescaled_, crt_, hint_texture_})
      if (t) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
  }

  Presented present(const vga::FrameView& frame, const std::array<Rgb8, 256>& colours,
                    uint64_t) override {
    Presented p;
    if (g_display_lost) return p;
    follow_mode(frame);
    if (renderer_) {
      render(frame, colours);
      p.submitted = Steady::now();
      SDL_RenderPresent(renderer_);
    } else {
      draw_on_surface(frame, colours);
      p.submitted = Steady::now();
    }
    p.returned = Steady::now();
    return p;
  }

  std::optional<Event> next_event() override {
    SDL_Event e;
    while (!g_display_lost && SDL_PollEvent(&e))
      if (auto ours = event_of(e)) return ours;
    if (g_display_lost)
      return Event{.type = Event::Type::lost, .text = where_.empty() ? "its display" : where_};
    return std::nullopt;
  }

  void wait(std::chrono::milliseconds most) override {
    if (g_display_lost) return;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(most.count()));
  }

  void set_title(const std::string& title) override {
    if (!g_display_lost) SDL_SetWindowTitle(window_, title.c_str());
  }

  void set_hint(const std::vector<std::string>& lines) override {
    if (lines == hint_lines_) return;
    hint_lines_ = lines;
    hint_ = {};
  }

  std::optional<Steady::duration> display_period() const override { return display_period_; }

  // The display mode's rate, 60 Hz where it says none.
  std::optional<Steady::duration> display_refresh() const override {
    SDL_DisplayMode mode{};
    const int hz =
        SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    return std::chrono::nanoseconds(std::chrono::seconds(1)) / hz;
  }

  void toggle_fullscreen() override {
    if (g_display_lost) return;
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
      report(std::string("fullscreen: ") + SDL_GetError());
      return;
    }
    if (full) {
      // Back to the size and place it had, which no window manager may restore.
      SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
      SDL_SetWindowPosition(window_, windowed_at_.x, windowed_at_.y);
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  }

 private:
  void report(const std::string& line) const {
    if (report_) report_(line);
  }


  std::optional<Event> event_of(const SDL_Event& e) {
    using T = Event::Type;
    switch (e.type) {
      case SDL_QUIT:
        return Event{T::close};
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return Event{T::close};
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Sized by the user (or a window manager): it keeps that size from now on.
            if (window::Size{e.window.data1, e.window.data2} != first_size_) keep_first_ = false;
            return Event{T::redraw};
          case SDL_WINDOWEVENT_EXPOSED:
            return Event{T::redraw};
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            return Event{T::hidden};
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            return Event{T::visible};
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // What is down now was pressed elsewhere: its presses here are repeats.
            held_ = x_keys_down(window_);
            return std::nullopt;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            return Event{T::focus_lost};
          default:
            return std::nullopt;
        }
      case SDL_SYSWMEVENT:
        // Each X key event comes just before SDL's own of it (SDL drops the release of a
        // key it never saw go down).
        if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
          const XEvent& x = e.syswm.msg->msg.x11.event;
          if (x.type == KeyPress) next_held_ = held_.contains(x.xkey.keycode);
          if (x.type == KeyRelease) held_.erase(x.xkey.keycode);
        }
        return std::nullopt;
      case SDL_KEYDOWN: {
        Event ours{T::press, press_of(e.key)};
        ours.held = std::exchange(next_held_, false);
        return ours;
      }
      case SDL_KEYUP:
        return Event{T::release, press_of(e.key)};
      case SDL_TEXTINPUT: {
        Event ours{T::text};
        ours.text = e.text.text;
        return ours;
      }
      default:
        return std::nullopt;
    }
  }

  // SDL's renderer, in step with the display when asked and able; the GPU scales. Where
  // there is no GPU, SDL's software renderer; where no renderer starts, the window's own
  // surface, drawn on the CPU.
  void start_renderer(bool vsync) {
    const Uint32 in_step = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    std::string why;
    if (!surface_only_) {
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
      if (!surface_only_ && !said)
        report("window: no renderer starts (" + why +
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
    if (vsync) display_period_ = display_refresh();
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

  bool fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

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

  static uint32_t xrgb(Rgb8 c) {
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
  }

  // The screen into a texture of its own size, one 32-bit pixel per screen pixel.
  bool upload(const vga::FrameView& frame, const std::array<Rgb8, 256>& rgb) {
    if (!screen_ || screen_size_ != window::Size{frame.width, frame.height}) {
      if (screen_) SDL_DestroyTexture(screen_);
      screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  frame.width, frame.height);
      screen_size_ = {frame.width, frame.height};
      if (!screen_) return render_failed("texture");
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
    }
    const std::array<uint32_t, 256> colours = xrgb_colours(rgb);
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

  static bool has_picture(const vga::FrameView& frame) {
    return frame.graphics && frame.pixels && frame.width > 0 && frame.height > 0;
  }

  static std::array<uint32_t, 256> xrgb_colours(const std::array<Rgb8, 256>& rgb) {
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = xrgb(rgb[i]);
    return colours;
  }

  // VGADEMO_LOOK=crt: the picture drawn on the CPU at its shown size (layout.h's
  // draw_crt, which the page draws with too), into a texture copied one to one.
  SDL_Texture* crt(const vga::FrameView& frame, const std::array<Rgb8, 256>& rgb, window::Rect rect) {
    const window::Size size{rect.width, rect.height};
    if (!crt_ || crt_size_ != size) {
      if (crt_) SDL_DestroyTexture(crt_);
      crt_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               size.width, size.height);
      crt_size_ = size;
      if (!crt_) {
        render_failed("crt texture (drawn flat instead)");
        return nullptr;
      }
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(crt_, nullptr, &pixels, &pitch) != 0) return nullptr;
    window::draw_crt(frame, xrgb_colours(rgb), {}, size, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(crt_);
    return crt_;
  }

  void render(const vga::FrameView& frame, const std::array<Rgb8, 256>& rgb) {
    window::Size out;
    SDL_GetRendererOutputSize(renderer_, &out.width, &out.height);
    SDL_Texture* texture = nullptr;
    window::Rect rect;
    if (look_ == core::Look::crt && has_picture(frame)) {
      rect = window::place_picture(base_of(frame), out, core::Scale::automatic).rect;
      if (rect.width > 0) texture = crt(frame, rgb, rect);
    }
    if (!texture && has_picture(frame) && upload(frame, rgb)) {
      const window::Placement place = window::place_picture(base_of(frame), out, scale_);
      texture = screen_;
      rect = place.rect;
      if (place.smooth) {
        if (SDL_Texture* t = prescale(frame, rect))
          texture = t;
        else
          rect = window::picture_rect(base_of(frame), out);
      }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!texture) {
      SDL_RenderClear(renderer_);
      render_hint(window::picture_rect(window::kStandardBase, out));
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
    render_hint(rect);
  }

  // The hint's lines for a picture at `picture`, made again only when either changed.
  const hint::Overlay& hint_for(window::Rect picture) {
    if (hint_picture_ != picture || (hint_.empty() && !hint_lines_.empty())) {
      hint_picture_ = picture;
      hint_ = hint::render(hint_lines_, picture);
      hint_uploaded_ = false;
    }
    return hint_;
  }

  void render_hint(window::Rect picture) {
    const hint::Overlay& o = hint_for(picture);
    if (o.empty()) return;
    if (!hint_uploaded_) {
      if (hint_texture_) SDL_DestroyTexture(hint_texture_);
      hint_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STATIC, o.at.width, o.at.height);
      if (!hint_texture_) return;
      SDL_UpdateTexture(hint_texture_, nullptr, o.pixels.data(), o.at.width * 4);
      SDL_SetTextureBlendMode(hint_texture_, SDL_BLENDMODE_BLEND);
      hint_uploaded_ = true;
    }
    const SDL_Rect at{o.at.x, o.at.y, o.at.width, o.at.height};
    SDL_RenderCopy(renderer_, hint_texture_, nullptr, &at);
  }

  bool render_failed(const std::string& what) {
    if (!render_failed_) report("window: " + what + ": " + SDL_GetError());
    render_failed_ = true;
    return false;
  }

  void draw_on_surface(const vga::FrameView& frame, const std::array<Rgb8, 256>& rgb) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
      if (!render_failed_) report(std::string("window: ") + SDL_GetError());
      render_failed_ = true;
      return;
    }
    const window::Size size{surface->w, surface->h};
    // No smooth step here: sharp's fill is drawn at whole factors instead.
    const bool crt = look_ == core::Look::crt && has_picture(frame);
    const window::Rect rect = crt ? window::place_picture(base_of(frame), size, core::Scale::automatic).rect
                                  : window::picture_rect(base_of(frame), size);
    const bool direct = surface->format->BytesPerPixel == 4;
    SDL_Surface* target = direct ? surface : staging(size);
    if (!target) return;
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
      colours[i] = SDL_MapRGB(target->format, rgb[i].red, rgb[i].green, rgb[i].blue);
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* pixels = static_cast<uint32_t*>(target->pixels);
    const int pitch = target->pitch / 4;
    if (crt && rect.width > 0) {
      const vga::FrameView none{};
      window::draw_picture(none, colours, black, {}, pixels, size, pitch);
      const window::PixelFormat format{target->format->Rshift, target->format->Gshift,
                                       target->format->Bshift, 0};
      window::draw_crt(frame, colours, format, {rect.width, rect.height},
                       pixels + static_cast<std::ptrdiff_t>(rect.y) * pitch + rect.x, pitch);
    } else {
      window::draw_picture(frame, colours, black, rect, pixels, size, pitch);
    }
    // The hint is grey on grey, the same in any order of the channels.
    hint::blend(hint_for(rect), pixels, size, pitch);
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

  core::Scale scale_;
  core::Look look_;
  bool surface_only_;
  void (*report_)(const std::string&);
  std::optional<Steady::duration> display_period_;
  SDL_Window* window_ = nullptr;
  std::string where_;  // the display the window is on, as the user named it
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture *screen_ = nullptr, *prescaled_ = nullptr, *crt_ = nullptr;
  window::Size screen_size_, prescaled_size_, crt_size_;
  int max_texture_side_ = 8192;
  SDL_Surface* staging_ = nullptr;
  window::Size usable_, first_base_, first_size_, windowed_;
  SDL_Point windowed_at_{};
  bool keep_first_ = true;
  bool render_failed_ = false;
  std::vector<std::string> hint_lines_;
  hint::Overlay hint_;
  window::Rect hint_picture_;
  SDL_Texture* hint_texture_ = nullptr;
  bool hint_uploaded_ = false;
  std::set<unsigned> held_;  // X key codes down from before the window had the keyboard
  bool next_held_ = false;
};

}  // namespace

}  // namespace platform::screen::live

// The module's entry point, which window_module.cpp looks up; the caller owns the window.
extern "C" [[gnu::visibility("default")]] platform::screen::live::Backend* vgademo_open_window(
    const platform::screen::live::WindowRequest& request, std::string& error) {
  try {
    return new platform::screen::live::SdlWindow(request);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}
