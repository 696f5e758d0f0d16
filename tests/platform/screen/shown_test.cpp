#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/platform/screen/gif_reader.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform;
using recording_test::Rgb;

struct Mode {
  vga::ModeId id;
  core::AdapterKind adapter;
  int width, height;
};
const Mode kModes[] = {
    {vga::ModeId::vga_320x200x256, core::AdapterKind::vga, 320, 200},
    {vga::ModeId::ega_640x350x16, core::AdapterKind::ega, 640, 350},
    {vga::ModeId::cga_640x200x2, core::AdapterKind::cga, 640, 200},
    {vga::ModeId::herc_720x348x2, core::AdapterKind::herc, 720, 348},
};

// Every row different from every other (its number in binary at the left, in blocks of
// three pixels so a dropped or doubled column shows), the rest a pattern of single
// pixels: a row or column that goes missing, or one that is shown twice over, shows.
void draw_rows(const Mode& m) {
  vga::Adapter& a = vga::adapter();
  ASSERT_TRUE(a.set_mode(m.id));
  const int colours = a.frame().colours;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const int v = x < 30 ? (y >> (x / 3)) & 1 : (x * 7 + y * 3 + x * y) % colours;
      a.pixels()[y * m.width + x] = static_cast<uint8_t>(v);
    }
}

// The screen as RGB at the mode's own size.
std::vector<Rgb> screen_rgb() {
  const vga::FrameView f = vga::adapter().frame();
  const auto rgb = screen::rgb8_palette(f);
  std::vector<Rgb> out;
  for (int i = 0; i < f.width * f.height; ++i) {
    const auto c = rgb[f.pixels[i]];
    out.push_back({c.red, c.green, c.blue});
  }
  return out;
}

// `picture` (width x height RGB) shows `screen` (m's size) at 4:3 in blocks: every
// column of the screen the same whole number of pixels wide, each output row one screen
// row in its exact colours, the rows in order, none left out.
void expect_blocks(const Mode& m, const std::vector<Rgb>& screen, const std::vector<Rgb>& picture,
                   int width, int height) {
  EXPECT_LE(std::abs(width * 3 - height * 4), 4) << width << " x " << height << " is not 4:3";
  ASSERT_EQ(width % m.width, 0) << "columns of whole pixels";
  const int across = width / m.width;
  int row = 0;
  for (int y = 0; y < height; ++y) {
    const auto shows = [&](int r) {
      for (int x = 0; x < width; ++x)
        if (picture[static_cast<size_t>(y) * width + x] !=
            screen[static_cast<size_t>(r) * m.width + x / across])
          return false;
      return true;
    };
    if (!shows(row)) {
      ASSERT_TRUE(y > 0 && row + 1 < m.height && shows(row + 1))
          << "output row " << y << " is neither screen row " << row << " nor the next";
      ++row;
    }
  }
  EXPECT_EQ(row, m.height - 1) << "screen rows left out at the bottom";
}

// A run in `m` with captures shown, into the outputs `s` names, that draws m's rows and
// lets a tenth of a second pass (a recording takes its frames at refreshes).
struct ShownRun {
  int code = -1;
  std::vector<Rgb> screen;  // as drawn
};
ShownRun run_shown(core::Settings s, const Mode& m) {
  s.adapter = m.adapter;
  s.capture = core::Capture::shown;
  ShownRun r;
  r.code = run_with(s, "test", [&] {
    draw_rows(m);
    r.screen = screen_rgb();
    core::clock().wait(core::kSecond / 10);
  });
  return r;
}

TEST(Shown, AScreenshotIsTheScreenAt4To3InBlocksOfItsExactColours) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(std::to_string(m.width) + " x " + std::to_string(m.height));
    testkit::TempDir dir;
    auto s = testkit::headless_settings(dir.path());
    s.screenshot = dir.path() / "shot.png";
    const ShownRun run = run_shown(s, m);
    ASSERT_EQ(run.code, 0);
    const testkit::Png png = testkit::read_png(*s.screenshot);
    std::vector<Rgb> picture;
    for (const uint8_t i : png.indices) picture.push_back(png.palette.at(i));
    expect_blocks(m, run.screen, picture, png.width, png.height);
    EXPECT_TRUE(png.has_phys);
    EXPECT_EQ(png.phys_x, png.phys_y) << "square pixels";
    if (m.width == 320) {
      EXPECT_EQ(png.width, 1600);
      EXPECT_EQ(png.height, 1200);
    }
  }
}

TEST(Shown, AGifIsTheScreenAt4To3InBlocksOfItsExactColours) {
  for (const Mode& m : kModes) {
    SCOPED_TRACE(std::to_string(m.width) + " x " + std::to_string(m.height));
    testkit::TempDir dir;
    auto s = testkit::headless_settings(dir.path());
    s.record = dir.path() / "run.gif";
    const ShownRun run = run_shown(s, m);
    ASSERT_EQ(run.code, 0);
    const recording_test::Gif gif = recording_test::read_gif(*s.record);
    ASSERT_TRUE(gif.valid);
    ASSERT_FALSE(gif.frames.empty());
    expect_blocks(m, run.screen, gif.frames.back().screen, gif.width, gif.height);
    EXPECT_GE(gif.width, 640);
  }
}

TEST(Shown, ExactKeepsTheModesOwnSize) {
  testkit::TempDir dir;
  auto s = testkit::headless_settings(dir.path());
  s.screenshot = dir.path() / "shot.png";
  ASSERT_EQ(run_with(s, "test", [&] { draw_rows(kModes[0]); }), 0);
  const testkit::Png png = testkit::read_png(*s.screenshot);
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  EXPECT_EQ(png.phys_x, 6u);  // the pixel aspect, 5:6
  EXPECT_EQ(png.phys_y, 5u);
}

}  // namespace
