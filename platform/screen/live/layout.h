// The window's layout, which needs no SDL: where the picture goes in a window, the
// scaling of the emulated screen into 32-bit pixels (the software path), and the hooks
// the window's tests and benchmarks use. Part of live.h, the room's face: include that.
//
// The SDL back end calls the layout for every refresh it shows (it is built into the
// window's module and the layout library, not into the programs); tests and benchmarks
// call it directly. Sizes are in window pixels (SDL's logical pixels).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/core/core.h"
#include "platform/vga/vga.h"

namespace platform::screen::window {

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture of a `width` x `height` mode at scale 1 with its pixels at `aspect`: the
// width kept, the height stretched or shrunk by the aspect (320 x 200 at 5:6 is
// 320 x 240, 640 x 350 at 35:48 is 640 x 480).
Size base_size(int width, int height, vga::PixelAspect aspect);

// The picture of 320 x 200 at 4:3: the first window's unit while the screen is in text
// mode.
inline constexpr Size kStandardBase{320, 240};

// The first window: the largest whole multiple of `base` that fits about two thirds
// (7/10) of `usable` (the desktop's room for a window), at least 1x; and when even 1x
// does not fit `usable`, the largest picture of base's proportions that does.
Size first_window_size(Size base, Size usable);

// Where a picture of `base` goes in a window of `window` (VGADEMO_SCALE=nearest): the
// largest whole multiple of base that fits, centred, black around it. A window smaller
// than base itself gets fill_rect. Empty when either is empty.
Rect picture_rect(Size base, Size window);

// The largest rectangle of base's proportions that fits `window`, centred
// (VGADEMO_SCALE=sharp). Empty when either is empty.
Rect fill_rect(Size base, Size window);

// Where VGADEMO_SCALE's `rule` puts a picture of `base` in a room of `room` (device
// pixels), and whether it takes sharp's smooth step. nearest: picture_rect. sharp:
// fill_rect, smooth. automatic: the largest whole factor when it fills at least 9/10 of
// the room's limiting side (the side fill_rect fills), else as sharp; a room smaller than
// 1x has no whole factor, so it is sharp's too.
struct Placement {
  Rect rect;
  bool smooth = false;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement place_picture(Size base, Size room, core::Scale rule);

// The whole factors by which VGADEMO_SCALE=sharp first scales a `source` screen before
// the linear scaling to `shown`: on each axis twice the final scale rounded up, so the
// blend at each edge between two screen pixels is at most half a window pixel wide.
// Where that texture would pass kSharpMaxPixels (a 4K screen: a GPU's memory, a software
// renderer's time), the final scale rounded up: a blend of at most one pixel. Never a
// texture wider or taller than `max_side`.
inline constexpr int64_t kSharpMaxPixels = 8 << 20;
Size sharp_prescale(Size source, Size shown, int max_side);

// Draws `frame` into `dest` (`size` pixels, `pitch` pixels from one row to the next),
// each pixel value v as colours[v], nearest-neighbour into `rect` and `black` everywhere
// else. Text mode (no graphics) is all black.
void draw_picture(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
                  uint32_t black, Rect rect, uint32_t* dest, Size size, int pitch);

// Called just after the live screen has put a refresh on the display, with the
// refresh's index and the steady clock then. Tests of the pacing set it; an empty
// function clears it.
using PresentedHook =
    std::function<void(uint64_t index, std::chrono::steady_clock::time_point shown)>;
void set_presented_hook(PresentedHook hook);

// Windows opened from now on draw on the CPU into the window's surface, as they do when
// no renderer can start; the benchmark compares the two. False restores the renderer.
void set_surface_only(bool on);

}  // namespace platform::screen::window
