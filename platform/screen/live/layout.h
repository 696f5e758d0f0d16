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

// 32-bit pixels as a back end holds them: where each channel's byte is (its bit shift),
// and what is or'ed into every pixel (the page's opaque alpha). The window's XRGB8888 by
// default; the page's RGBA bytes are {0, 8, 16, 0xff000000}.
struct PixelFormat {
  int red = 16, green = 8, blue = 0;
  uint32_t opaque = 0;
};
inline uint32_t pack(PixelFormat f, uint8_t r, uint8_t g, uint8_t b) {
  return f.opaque | (uint32_t{r} << f.red) | (uint32_t{g} << f.green) | (uint32_t{b} << f.blue);
}

// Sharp's rule drawn on the CPU (the page's smooth step; the window's renderer does its
// own): `frame` filling all of `size`, each pixel value v as colours[v] (packed in the
// destination's format, opaque included), every window pixel that lies within one screen
// pixel exactly its colour, and the one window pixel that an edge between two screen
// pixels crosses their blend by the share of it each covers. Text mode is black.
void draw_sharp(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
                PixelFormat format, Size size, uint32_t* dest, int pitch);

// VGADEMO_LOOK=crt, one description for the window and the page: `frame` filling `size`
// (the picture at the auto size) as a monitor of the time showed it. Columns as sharp's;
// down, the adapter's scan lines (two for each row of a mode of 240 rows or fewer,
// double-scanned as the adapter did), each a beam whose height grows with its
// brightness, so the dark gap between two lines is narrower where they are bright; a
// faint aperture mask of red, green and blue stripes, one window column each; and every
// level lifted by what the gaps and the mask take, so the picture's average brightness
// stays near flat's (bright levels saturate first). Screenshots and recordings never go
// through here.
void draw_crt(const vga::FrameView& frame, const std::array<uint32_t, 256>& colours,
              PixelFormat format, Size size, uint32_t* dest, int pitch);
// The scan lines crt draws for a mode of `height` rows.
inline int crt_scan_lines(int height) {
  return height <= 240 ? height * 2 : height;
}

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
