// What the live screen asks of a back end that shows the run (the SDL window, the page),
// and all it asks: present a frame, take events, wait, set the title, go fullscreen, save
// a file. A back end keeps no policy of its own: which refreshes it shows, what a key
// does, when the run holds, what the title says are the live screen's. Part of live.h,
// the room's face: include that.
//
// The SDL back end is built into the window's module (vgademo-window.so), which takes
// nothing from the program that loads it: it is handed everything it needs through this
// interface (so everything here is a plain type, an inline function or a virtual call).
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/live/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"

namespace platform::screen::live {

using Steady = std::chrono::steady_clock;

struct Event {
  enum class Type {
    press,       // a key went down: `press`
    release,     // a key came up: `press.key` (and letter)
    text,        // what a key typed: `text`, UTF-8
    close,       // the user closed the window
    hidden,      // the tab was left, or the window minimised: the run holds
    visible,     // and came back
    focus_lost,  // the keys went elsewhere (a held Tab's release with them)
    redraw,      // the picture must be drawn again (exposed, resized)
    lost,        // the display went away (its server ended, its connection dropped):
                 // `text` names it ("DISPLAY=:1"); nothing more is asked of the back end
                 // but to go
    command,     // one of the page's controls: `command`, as its key would ask it
  };
  Type type = Type::press;
  keyboard::Press press{};
  // A press of a key that was already down when the window took the keyboard (an Esc
  // held from the terminal): not a press of the user's in the window.
  bool held = false;
  std::string text{};
  keyboard::Command command = keyboard::Command::none;
  // A command held while its control is (fast-forward): false when let go.
  bool on = true;
};

// A present handed over at `submitted` (to the call that waits for the display, if
// any) and returned at `returned`.
struct Presented {
  Steady::time_point submitted{}, returned{};
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Puts `frame` on the display, each pixel value v as colours[v] (text mode: black).
  virtual Presented present(const vga::FrameView& frame, const std::array<Rgb8, 256>& colours,
                            uint64_t index) = 0;
  // The next event waiting, or nothing.
  virtual std::optional<Event> next_event() = 0;
  // Until an event may be waiting, or `most` has passed (the browser gets its turn here).
  virtual void wait(std::chrono::milliseconds most) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void toggle_fullscreen() = 0;
  // F12, where the back end saves the file itself (the page's download); false: the live
  // screen writes it.
  virtual bool save() { return false; }
  // F1's list, where the back end shows it (the page); false: the live screen writes it
  // on stderr.
  virtual bool show_keys(const std::string& /*text*/) { return false; }
  // "running", "paused" or "fast", at each change.
  virtual void show_state(std::string_view /*state*/) {}
  // What the user is waited on for: "key", "line" or "" (nothing), at each change.
  virtual void show_wait(std::string_view /*wait*/) {}
  // The lines said over the picture from the next present on (hint.h; none: nothing).
  virtual void set_hint(const std::vector<std::string>& /*lines*/) {}
  // With vsync, the display's refresh period once presenting is in step with it.
  virtual std::optional<Steady::duration> display_period() const { return std::nullopt; }
  // After a present on the virtual clock: a back end that must hand the thread back (the
  // page) does so.
  virtual void yield() {}
  // Whether the last picture of a mode stays up when graphics close (the page's canvas
  // keeps it; the window shows text mode black).
  virtual bool keeps_last_picture() const { return false; }
  // A seek to `seconds` of the run: a back end that starts the run afresh itself (the page)
  // does it and says true; otherwise the runner restarts the program there.
  virtual bool seek(double /*seconds*/) { return false; }
};

// What the window's module is asked to open.
struct WindowRequest {
  std::string title;
  vga::FrameView first;  // the screen as the window opens: its mode sizes the first window
  bool vsync = true;
  bool sharp = false;         // VGADEMO_SCALE=sharp
  bool surface_only = false;  // draw on the CPU (the benchmark's comparison)
  // The displays the environment names, in the order to try them: SDL's video driver
  // for each ("x11", "wayland") and where the user named it ("DISPLAY=:0").
  struct Display {
    std::string driver, where;
  };
  std::vector<Display> displays;
  // Says one line to the user, as core::report does.
  void (*report)(const std::string& line) = nullptr;
};

}  // namespace platform::screen::live

// The window module's one entry point: the back end, or null with `error` saying why.
// The caller owns what it returns.
extern "C" {
using VgademoOpenWindow = platform::screen::live::Backend* (*)(
    const platform::screen::live::WindowRequest& request, std::string& error);
}
