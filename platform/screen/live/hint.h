// What the live screen says over the picture it shows, and only there (never in a
// screenshot or a recording): the first seconds' hint of F1, F1's list, and what a wait
// asks of the user. The live screen chooses the lines; each back end draws them with
// render() over the picture it presents. Part of live.h, the room's face: include that.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/live/layout.h"

namespace platform::screen::hint {

// The font's cell, at scale 1.
inline constexpr int kGlyphWidth = 8, kGlyphHeight = 16;

// The lines, drawn as 0xAARRGGBB pixels (straight alpha) into `at`, which lies inside the
// picture shown at `picture`: light text on a dark translucent box in its top left
// corner, at one whole factor for every 360 rows of the picture, less where the lines
// would not fit across; lines too long even at 1x break between words. Empty when there
// are no lines or no picture.
struct Overlay {
  window::Rect at;
  std::vector<uint32_t> pixels;  // at.width x at.height, row by row
  bool empty() const { return pixels.empty(); }
};
Overlay render(const std::vector<std::string>& lines, window::Rect picture);

// `overlay` blended over `dest` (0x00RRGGBB pixels, `size`, `pitch` pixels a row).
void blend(const Overlay& overlay, uint32_t* dest, window::Size size, int pitch);

// `text` as lines (a trailing newline makes none).
std::vector<std::string> lines_of(std::string_view text);

// How long a run's first hint stays, where no terminal shows the line that names F1.
inline constexpr std::chrono::seconds kFirstHintFor{5};
inline constexpr std::string_view kFirstHint = "F1: the keys";

// Whether runs from now on may open with that hint; the window's tests of exact pixels
// turn it off. Defined with the live screen.
void set_first_hint(bool on);

}  // namespace platform::screen::hint
