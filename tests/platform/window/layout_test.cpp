// Where the window puts the picture and how it scales it: pure geometry, no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/live/live.h"
#include "platform/vga/vga.h"

namespace {

namespace win = platform::screen::window;
using platform::vga::ModeId;

TEST(WindowLayout, EveryModeIsShownAtFourToThree) {
  struct Case {
    ModeId mode;
    win::Size base;
  };
  const Case cases[] = {
      {ModeId::vga_320x200x256, {320, 240}}, {ModeId::vga_640x480x16, {640, 480}},
      {ModeId::ega_640x350x16, {640, 480}},  {ModeId::ega_640x200x16, {640, 480}},
      {ModeId::cga_640x200x2, {640, 480}},   {ModeId::herc_720x348x2, {720, 540}},
  };
  for (const Case& c : cases) {
    const auto& m = platform::vga::mode_info(c.mode);
    EXPECT_EQ(win::base_size(m.width, m.height, m.aspect), c.base)
        << m.width << " x " << m.height << " at " << m.aspect.x << ":" << m.aspect.y;
  }
}

TEST(WindowLayout, FirstWindowIsTheLargestWholeScaleInAboutTwoThirdsOfTheDesktop) {
  struct Case {
    win::Size base, usable, expected;
  };
  const Case cases[] = {
      {{320, 240}, {1920, 1080}, {960, 720}},
      {{320, 240}, {1920, 1040}, {960, 720}},
      {{320, 240}, {1366, 728}, {640, 480}},
      {{320, 240}, {2560, 1400}, {1280, 960}},
      {{640, 480}, {1920, 1080}, {640, 480}},
      {{720, 540}, {1920, 1080}, {720, 540}},
      {{640, 480}, {3840, 2160}, {1920, 1440}},
      {{320, 240}, {400, 300}, {320, 240}},
      // 1x does not fit the desktop at all: the largest picture that does.
      {{640, 480}, {600, 400}, {533, 400}},
      {{320, 240}, {0, 0}, {320, 240}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::first_window_size(c.base, c.usable), c.expected)
        << c.base.width << " x " << c.base.height << " on a desktop of " << c.usable.width << " x "
        << c.usable.height;
}

TEST(WindowLayout, SharpFillsTheLargestFourToThreeAndPrescalesToHalfAPixelOfBlend) {
  struct Case {
    win::Size base, window;
    win::Rect fill;
  };
  const Case fills[] = {
      {{320, 240}, {960, 720}, {0, 0, 960, 720}},
      {{320, 240}, {1920, 1080}, {240, 0, 1440, 1080}},
      {{320, 240}, {1100, 800}, {17, 0, 1066, 800}},
      {{640, 480}, {3840, 2160}, {480, 0, 2880, 2160}},
      {{320, 240}, {0, 10}, {0, 0, 0, 0}},
  };
  for (const Case& c : fills)
    EXPECT_EQ(win::fill_rect(c.base, c.window), c.fill)
        << c.window.width << " x " << c.window.height;

  struct Prescale {
    win::Size source, shown;
    int max_side;
    win::Size expected;
  };
  const Prescale prescales[] = {
      {{320, 200}, {960, 720}, 8192, {6, 8}},     // 3x across, 3.6x down
      {{320, 200}, {1440, 1080}, 8192, {9, 11}},  // 4.5x, 5.4x
      {{320, 200}, {1440, 1080}, 2048, {6, 10}},  // held to the renderer's largest texture
      {{320, 200}, {2880, 2160}, 8192, {9, 11}},  // 4K: 8M pixels at most, one pixel of blend
      {{640, 480}, {640, 480}, 8192, {2, 2}},
      {{640, 480}, {300, 225}, 8192, {1, 1}},  // smaller than the screen
      {{720, 348}, {720, 540}, 512, {1, 1}},   // not even 1x fits: 1x
  };
  for (const Prescale& p : prescales)
    EXPECT_EQ(win::sharp_prescale(p.source, p.shown, p.max_side), p.expected)
        << p.source.width << " x " << p.source.height << " to " << p.shown.width << " x "
        << p.shown.height;
}

// The picture's box in its room (device pixels) by each rule: windows, fullscreen
// screens, and the page's stage at device pixel ratios 1, 2 and 2.625.
TEST(WindowLayout, AutoTakesAWholeFactorThatFillsNineTenthsElseSharp) {
  using S = platform::core::Scale;
  struct Case {
    const char* where;
    win::Size base, room;
    S rule;
    win::Placement expected;
  };
  const Case cases[] = {
      {"first window on 1920 x 1080", {320, 240}, {960, 720}, S::automatic, {{0, 0, 960, 720}}},
      {"resized window", {320, 240}, {1100, 800}, S::automatic, {{70, 40, 960, 720}}},
      {"fullscreen 1366 x 768", {320, 240}, {1366, 768}, S::automatic, {{203, 24, 960, 720}}},
      {"fullscreen 1366 x 768", {640, 480}, {1366, 768}, S::automatic, {{171, 0, 1024, 768}, true}},
      {"fullscreen 1920 x 1080", {320, 240}, {1920, 1080}, S::automatic,
       {{240, 0, 1440, 1080}, true}},
      {"fullscreen 1920 x 1080", {720, 540}, {1920, 1080}, S::automatic, {{240, 0, 1440, 1080}}},
      // 9/10 exactly is whole; a pixel more of room is not.
      {"at the line", {320, 240}, {1066, 800}, S::automatic, {{53, 40, 960, 720}}},
      {"past the line", {320, 240}, {1067, 801}, S::automatic, {{0, 0, 1067, 800}, true}},
      {"page 1024 x 600 at 1x", {320, 240}, {1012, 437}, S::automatic, {{215, 0, 582, 437}, true}},
      {"page 1440 x 900 at 1x", {640, 480}, {1428, 737}, S::automatic, {{223, 0, 982, 737}, true}},
      {"page on 4K at 2x", {640, 480}, {3816, 1834}, S::automatic, {{685, 0, 2445, 1834}, true}},
      {"page on 4K at 2x", {320, 240}, {3816, 1834}, S::automatic, {{788, 77, 2240, 1680}}},
      {"page 800 x 336 at 2.625x", {320, 240}, {2100, 882}, S::automatic,
       {{462, 0, 1176, 882}, true}},
      {"page 400 x 312 at 2.625x", {320, 240}, {1050, 819}, S::automatic, {{45, 49, 960, 720}}},
      {"smaller than 1x", {320, 240}, {300, 300}, S::automatic, {{0, 37, 300, 225}, true}},
      {"nearest keeps whole factors", {640, 480}, {1366, 768}, S::nearest, {{363, 144, 640, 480}}},
      {"nearest below 1x", {320, 240}, {300, 300}, S::nearest, {{0, 37, 300, 225}}},
      {"sharp always fills", {320, 240}, {1100, 800}, S::sharp, {{17, 0, 1066, 800}, true}},
      {"no room", {320, 240}, {0, 600}, S::automatic, {}},
  };
  for (const Case& c : cases) {
    const win::Placement got = win::place_picture(c.base, c.room, c.rule);
    EXPECT_EQ(got, c.expected) << c.where << ": " << c.base.width << " x " << c.base.height
                               << " in " << c.room.width << " x " << c.room.height << " gave "
                               << got.rect.x << "," << got.rect.y << " " << got.rect.width
                               << " x " << got.rect.height << (got.smooth ? " smooth" : "");
  }
}

TEST(WindowLayout, PictureTakesTheLargestWholeScaleCentredElseShrinksToFit) {
  struct Case {
    win::Size base, window;
    win::Rect expected;
  };
  const Case cases[] = {
      {{320, 240}, {960, 720}, {0, 0, 960, 720}},
      {{320, 240}, {1100, 800}, {70, 40, 960, 720}},
      {{320, 240}, {1920, 1080}, {320, 60, 1280, 960}},
      {{320, 240}, {959, 720}, {159, 120, 640, 480}},
      {{640, 480}, {960, 720}, {160, 120, 640, 480}},
      {{720, 540}, {960, 720}, {120, 90, 720, 540}},
      // Smaller than 1x: the largest 4:3 that fits, not an integer scale.
      {{320, 240}, {300, 300}, {0, 37, 300, 225}},
      {{320, 240}, {400, 100}, {133, 0, 133, 100}},
      {{320, 240}, {0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::picture_rect(c.base, c.window), c.expected)
        << "base " << c.base.width << " x " << c.base.height << " in " << c.window.width << " x "
        << c.window.height;
  }
}

// A 3 x 2 screen, each pixel its own value, drawn into a small buffer with a wider pitch,
// returned as one letter per pixel: '.' black, 'a'.. the values 1.., '#' the pitch's
// padding (which must stay untouched).
std::vector<std::string> draw(const platform::vga::FrameView& frame, win::Rect rect,
                              win::Size size) {
  std::array<uint32_t, 256> colours{};
  for (uint32_t v = 0; v < 256; ++v) colours[v] = 0x1000 + v;
  constexpr uint32_t kBlack = 0x7777, kPad = 0xdead;
  const int pitch = size.width + 2;
  std::vector<uint32_t> buffer(static_cast<size_t>(pitch) * size.height, kPad);
  win::draw_picture(frame, colours, kBlack, rect, buffer.data(), size, pitch);
  std::vector<std::string> rows;
  for (int y = 0; y < size.height; ++y) {
    std::string row;
    for (int x = 0; x < pitch; ++x) {
      const uint32_t p = buffer[static_cast<size_t>(y) * pitch + x];
      row += p == kBlack ? '.' : p == kPad ? '#' : static_cast<char>('a' + (p - 0x1000) - 1);
    }
    rows.push_back(row);
  }
  return rows;
}

platform::vga::FrameView three_by_two(const uint8_t* pixels) {
  platform::vga::FrameView f;
  f.graphics = true;
  f.pixels = pixels;
  f.width = 3;
  f.height = 2;
  f.colours = 256;
  return f;
}

TEST(WindowScaling, WholeScaleRepeatsEachPixelAndLetterboxesBlack) {
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  const std::vector<std::string> expected = {
      "........##",  //
      ".aabbcc.##",  //
      ".aabbcc.##",  //
      ".ddeeff.##",  //
      ".ddeeff.##",  //
      "........##",
  };
  EXPECT_EQ(draw(three_by_two(pixels), {1, 1, 6, 4}, {8, 6}), expected);
}

TEST(WindowScaling, UnevenScaleIsNearestNeighbourWithoutBlending) {
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  // 3 -> 4 columns and 2 -> 3 rows, each window pixel showing the screen pixel under its
  // centre: the middle column and the second row are the ones doubled.
  const std::vector<std::string> expected = {
      "abbc##",  //
      "deef##",  //
      "deef##",
  };
  EXPECT_EQ(draw(three_by_two(pixels), {0, 0, 4, 3}, {4, 3}), expected);
}

TEST(WindowScaling, TextModeIsAllBlack) {
  platform::vga::FrameView text;  // graphics false
  const std::vector<std::string> expected = {"....##", "....##"};
  EXPECT_EQ(draw(text, {0, 0, 4, 2}, {4, 2}), expected);
}

TEST(WindowScaling, ARectangleOutsideTheBufferIsRefused) {
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  EXPECT_THROW(draw(three_by_two(pixels), {1, 0, 4, 3}, {4, 3}), std::logic_error);
}

}  // namespace
