// VGADEMO_CAPTURE=shown: pictures at 4:3, as the monitor showed them.
//
// Each screen pixel becomes a block of whole pixels in its own colour (the pixel values
// are copied, never blended); every column of a mode is the same width, and each output
// row shows the screen row under its centre, as the window's nearest scaling samples it.
//
// A screenshot: where one block for every pixel makes the picture exactly 4:3 within 1600
// pixels across, that is the size, so every pixel keeps its shape: 320 x 200 at 5 x 6 is
// 1600 x 1200, 640 x 480 stays as it is. The other modes (640 x 350, 640 x 200,
// 720 x 348) have no such block short of 3200 across; they take the 4:3 height at their
// own width (640 x 480, 720 x 540), each screen row one of two heights.
//
// A GIF: its size grows with its pixels (the scroller's run is 3.8 MB at 320 x 200,
// 7.7 MB at 640 x 480, 12 MB at 960 x 720, 21 MB at 1600 x 1200), so it takes the
// smallest 4:3 size at least 640 across: 320 x 200 at 2 x 2.4 is 640 x 480 (rows 2 or 3
// tall), the others as a screenshot.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "platform/core/core.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"

namespace platform::screen {

namespace {
constexpr int kWidestBlocks = 1600;
constexpr int kNarrowestMoving = 640;
}

ShownSize shown_size(int width, int height, vga::PixelAspect aspect, ShownFor use) {
  if (width <= 0 || height <= 0 || aspect.x <= 0 || aspect.y <= 0) return {width, height, 1};
  const int g = std::gcd(aspect.x, aspect.y);
  const int across = aspect.x / g, down = aspect.y / g;
  if (use == ShownFor::still && static_cast<int64_t>(width) * across <= kWidestBlocks)
    return {width * across, height * down, across};
  const int factor = use == ShownFor::still ? 1 : (kNarrowestMoving + width - 1) / width;
  // The 4:3 height at that width, rounded: 348 * 45 / 29 is 540.
  const int64_t h =
      (static_cast<int64_t>(height) * factor * aspect.y * 2 + aspect.x) / (2 * aspect.x);
  return {width * factor, static_cast<int>(std::max<int64_t>(h, 1)), factor};
}

vga::FrameView as_captured(const vga::FrameView& frame, core::Capture capture,
                           std::vector<uint8_t>& storage, ShownFor use) {
  if (capture == core::Capture::exact || !frame.graphics || !frame.pixels) return frame;
  const ShownSize size = shown_size(frame.width, frame.height, frame.aspect, use);
  storage.resize(static_cast<size_t>(size.width) * size.height);
  int previous = -1;
  for (int y = 0; y < size.height; ++y) {
    uint8_t* out = storage.data() + static_cast<size_t>(y) * size.width;
    const int source = static_cast<int>((2 * static_cast<int64_t>(y) + 1) * frame.height /
                                        (2 * static_cast<int64_t>(size.height)));
    if (source == previous) {
      std::memcpy(out, out - size.width, static_cast<size_t>(size.width));
      continue;
    }
    previous = source;
    const uint8_t* row = frame.pixels + static_cast<size_t>(source) * frame.width;
    if (size.column_factor == 1) {
      std::memcpy(out, row, static_cast<size_t>(frame.width));
      continue;
    }
    for (int x = 0; x < frame.width; ++x)
      std::memset(out + static_cast<size_t>(x) * size.column_factor, row[x],
                  static_cast<size_t>(size.column_factor));
  }
  vga::FrameView view = frame;
  view.pixels = storage.data();
  view.width = size.width;
  view.height = size.height;
  view.aspect = {1, 1};
  return view;
}

// F12's screenshot: where it goes and under which name. Here, beside the shown picture
// it may take, so that every program that links the screen holds it for the window (and
// the page's back end, which hands the picture to the page instead).
std::optional<vga::FrameView> screenshot_screen() {
  const vga::FrameView frame = vga::adapter().frame();
  if (!frame.graphics) {
    core::report("screenshot: the screen is in text mode, there is no picture to write");
    return std::nullopt;
  }
  return frame;
}

void take_numbered_screenshot(const std::string& program) {
  const auto screen = screenshot_screen();
  if (!screen) return;
  const vga::FrameView& frame = *screen;
  const core::Settings& settings = core::settings();
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(settings.shot_dir, ec);
  if (ec) dir = settings.shot_dir;
  // The next free number, taken atomically: two windows' screenshots side by side, or a
  // name someone planted, never make one replace another or stop the next.
  const auto name_of = [&](int n) -> std::filesystem::path {
    if (n > 9999) return {};
    std::string number = std::to_string(n);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return (dir / (program + "-" + number + ".png")).lexically_normal();
  };
  try {
    std::vector<uint8_t> storage;
    const std::filesystem::path name =
        write_new_png(name_of, as_captured(frame, settings.capture, storage));
    core::report("screenshot " + core::printable(name.string()));
  } catch (const OutputError& e) {
    core::report(std::string("screenshot: ") + e.what());
  }
}

}  // namespace platform::screen
