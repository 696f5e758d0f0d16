// What shows the adapter: the presenters that watch the emulated screen.
//
// Every presenter sees the screen the same way: a vga::FrameView taken at one refresh
// point (or when graphics close), converted to 8-bit RGB by the one conversion here,
// 6-bit v -> (v << 2) | (v >> 4). The window, the PNG screenshot and the recordings all
// show the same bytes.
//
// The runner calls start() once the other layers are up and finish() when the program
// has ended, however it ended. What start() sets up follows the settings:
//   VGADEMO_DISPLAY=window  an SDL2 window (when built with VGADEMO_WINDOW)
//   VGADEMO_SCREENSHOT      a PNG each time graphics close, and at finish() if still on
//   VGADEMO_RECORD          a GIF, or an mp4/webm through ffmpeg
//
// Who calls it: the runner (start, finish, reset_screen) and the tests. It watches vga,
// feeds dos the window's keys and stands on core; nothing below it knows it is there.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/vga/vga.h"

namespace platform::screen {

struct Rgb8 {
  uint8_t red, green, blue;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
static_assert(sizeof(Rgb8) == 3);

constexpr uint8_t expand6(uint8_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The 8-bit colour of every pixel value of `frame`.
std::array<Rgb8, 256> rgb8_palette(const vga::FrameView& frame);

// Writes `frame` as an 8-bit indexed PNG: one palette entry per colour of the mode, the
// pixel values as indices, and a pHYs chunk with the pixel aspect. Written to a
// temporary name beside `path` and renamed, so a reader never sees half a file. Returns
// the file's size. Throws OutputError.
std::uintmax_t write_png(const std::filesystem::path& path, const vga::FrameView& frame);
// As write_png, onto the first of name_of(1), name_of(2), ... where nothing stands,
// taken atomically (two writers never take one name, nothing is replaced): the name
// written. name_of returns an empty path when there is no name left.
std::filesystem::path write_new_png(const std::function<std::filesystem::path(int)>& name_of,
                                    const vga::FrameView& frame);

// The PNG of `frame`, in memory (for standard output). Throws OutputError.
std::vector<uint8_t> png_bytes(const vga::FrameView& frame);

// A PNG's pHYs for a pixel aspect x:y (width:height): y pixels per unit across for x down.
struct PngResolution {
  uint32_t across = 1, down = 1;
};
inline PngResolution png_resolution(vga::PixelAspect aspect) {
  return {static_cast<uint32_t>(aspect.y), static_cast<uint32_t>(aspect.x)};
}

// VGADEMO_CAPTURE=shown's size for a mode: the picture at 4:3, each screen pixel
// `column_factor` pixels across and, down, the rows under the output rows' centres; a
// screenshot and a GIF differ (shown.cpp says which sizes and why).
struct ShownSize {
  int width = 0, height = 0, column_factor = 1;
};
enum class ShownFor { still, moving };
ShownSize shown_size(int width, int height, vga::PixelAspect aspect, ShownFor use);
// `frame` as `capture` keeps it: itself when exact; when shown, at shown_size with a
// pixel aspect of 1:1, its pixels in `storage`.
vga::FrameView as_captured(const vga::FrameView& frame, core::Capture capture,
                           std::vector<uint8_t>& storage, ShownFor use = ShownFor::still);

// The screen for F12's screenshot, before it is captured; in text mode nothing, and
// stderr says there is no picture.
std::optional<vga::FrameView> screenshot_screen();

// F12: the screen as captured (VGADEMO_CAPTURE) into VGADEMO_SHOT_DIR, as
// `<program>-001.png`, -002, ... (the first free name), its whole path said on stderr; in
// text mode, or when it cannot be written, stderr says why and the run goes on.
void take_numbered_screenshot(const std::string& program);

// A screenshot or recording could not be written.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Sets up the presenters the settings ask for. `program` names the run (window title).
// False (having said why on stderr) if one of them cannot start: the window does not
// open, ffmpeg is not there. The run should not go on showing nothing.
bool start(const core::Settings& settings, std::string_view program);
// The run is over: the last screenshot if graphics are still on, recordings closed,
// the window closed. Returns false (having said why on stderr) if an output could not
// be written.
bool finish();

void reset_screen();

// The keys of a live run (window or page) and what each does: F1 shows this list, and
// --help too.
struct LiveKey {
  std::string_view keys, does;
};
#if defined(__EMSCRIPTEN__)
// The page's, short enough to fit over a picture 296 pixels wide (35 columns, 14 lines),
// N and Tab as the page has them.
inline constexpr LiveKey kLiveKeys[] = {
    {"P, Pause", "pause, and resume"},
    {"S", "while paused: a step"},
    {"F, held", "fast-forward, 8x"},
    {"[ and ]", "speed half, twice"},
    {"Left, Right", "5 s back, 5 s on"},
    {"Home", "from the start"},
    {"Esc", "stops the run (130)"},
    {"N", "the next program"},
    {"F11", "fullscreen and back"},
    {"F12", "Save PNG"},
    {"Tab", "the page's controls"},
    {"F1", "this list, and away"},
};
#else
inline constexpr LiveKey kLiveKeys[] = {
    {"Esc", "stops the run (exit code 130), as closing the window does; stops a demo"},
    {"P, Pause", "pauses the emulated PC, and resumes it"},
    {"S", "while paused: one refresh on"},
    {"Tab or F, held", "fast-forward, 8x"},
    {"[ and ]", "half and twice the drawing speed (0.001 to 1000; max stays max)"},
    {"N", "in vgademo demo: ends this program and goes on to the next"},
    {"Left, Right", "5 s back, 5 s on: the run starts afresh there, its input given again"},
    {"Home", "the run from its start, its input given again"},
    {"F11, Alt+Enter", "fullscreen and back"},
    {"F12", "a screenshot, PROGRAM-001.png, -002.png, ... in VGADEMO_SHOT_DIR (default: here)"},
    {"F1", "shows this list over the picture, and hides it"},
};
#endif
// The list as lines "  KEYS  WHAT", the keys in a column of their own.
inline std::string live_keys_text() {
  size_t column = 0;
  for (const LiveKey& k : kLiveKeys) column = std::max(column, k.keys.size() + 2);
  std::string text;
  for (const LiveKey& k : kLiveKeys)
    text += "  " + std::string(k.keys) + std::string(column - k.keys.size(), ' ') +
            std::string(k.does) + "\n";
  return text;
}

// Inside `vgademo demo` as its `place`-th program (1 to 4; 0: not in a demo). Kept over
// resets; set by the runner from the front end's private argument.
void set_demo_place(int place);

// A seek (the window's Left, Right, Home): the moment asked for, which the runner takes once
// the run has ended with core::kExitSeek; and the input the last run read, in order, which
// it gives the run again. Kept over resets.
void ask_seek(core::Nanos to);
std::optional<core::Nanos> take_seek();
const dos::InputLog& last_input();

}  // namespace platform::screen
