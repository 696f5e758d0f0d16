// Where the window puts the picture and how it scales it: pure geometry, no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

namespace look {

namespace win = platform::screen::window;

// A frame of `w` x `h` pixels whose values `value(x, y)` gives.
struct Frame {
  std::vector<uint8_t> pixels;
  platform::vga::FrameView view;
  Frame(int w, int h, const std::function<uint8_t(int, int)>& value)
      : pixels(static_cast<size_t>(w) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = value(x, y);
    view.graphics = true;
    view.pixels = pixels.data();
    view.width = w;
    view.height = h;
    view.colours = 256;
  }
};

// Grey levels: value v is (v, v, v).
std::array<uint32_t, 256> greys(win::PixelFormat f = {}) {
  std::array<uint32_t, 256> c{};
  for (int v = 0; v < 256; ++v)
    c[v] = win::pack(f, static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v));
  return c;
}

std::vector<uint32_t> drawn(bool crt, const Frame& f, const std::array<uint32_t, 256>& colours,
                            win::Size size, win::PixelFormat format = {}) {
  std::vector<uint32_t> out(static_cast<size_t>(size.width) * size.height, 0xdeadbeef);
  (crt ? win::draw_crt : win::draw_sharp)(f.view, colours, format, size, out.data(), size.width);
  return out;
}

uint8_t channel(uint32_t p, int shift) {
  return static_cast<uint8_t>(p >> shift);
}

// Sharp on the CPU, at uneven factors both ways: every output pixel that lies within one
// screen pixel is its exact colour; between two screen pixels at most one output pixel
// blends them, by the share of it past the edge.
TEST(Sharp, EachPixelExactAndOneBlendedPixelAtMostAtEachEdge) {
  struct Case {
    int w, h;
    win::Size size;
  };
  const Case cases[] = {{3, 2, {7, 5}}, {320, 200, {1165, 874}}, {640, 480, {1024, 768}},
                        {320, 200, {960, 720}}, {5, 4, {5, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " to " +
                 std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
    // Neighbours always differ, far apart, so a blend cannot pass for a pixel.
    const Frame f(c.w, c.h, [](int x, int y) { return static_cast<uint8_t>((x % 2) * 200 + (y % 2) * 50); });
    const auto out = drawn(false, f, greys(), c.size);
    const auto span = [](int i, int n, int m) {  // the source pixels output pixel i touches
      const int64_t start = int64_t{i} * n, end = start + n;
      return std::pair{static_cast<int>(start / m), static_cast<int>((end - 1) / m)};
    };
    int blended_cols = 0;
    for (int oy = 0; oy < c.size.height; ++oy) {
      const auto [y0, y1] = span(oy, c.h, c.size.height);
      for (int ox = 0; ox < c.size.width; ++ox) {
        const auto [x0, x1] = span(ox, c.w, c.size.width);
        const uint8_t got = channel(out[static_cast<size_t>(oy) * c.size.width + ox], 0);
        const auto at = [&](int x, int y) { return f.pixels[static_cast<size_t>(y) * c.w + x]; };
        if (x0 == x1 && y0 == y1) {
          ASSERT_EQ(got, at(x0, y0)) << "output " << ox << "," << oy;
        } else {
          const int lo = std::min({at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)});
          const int hi = std::max({at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)});
          ASSERT_TRUE(got >= lo && got <= hi) << "output " << ox << "," << oy;
          ASSERT_LE(x1 - x0, 1);
          ASSERT_LE(y1 - y0, 1);
          if (oy == 0 && x0 != x1) ++blended_cols;
        }
      }
    }
    // Scaling up, each edge inside an output pixel at most once.
    EXPECT_LE(blended_cols, c.w - 1);
  }
}

TEST(Sharp, ABlendIsTheShareEachSideCoversInEitherFormat) {
  // 2 pixels to 3: the middle one half each.
  const Frame f(2, 1, [](int x, int) { return static_cast<uint8_t>(x); });
  for (const win::PixelFormat format :
       {win::PixelFormat{}, win::PixelFormat{0, 8, 16, 0xff000000u}}) {
    std::array<uint32_t, 256> colours{};
    colours[0] = win::pack(format, 200, 0, 10);
    colours[1] = win::pack(format, 0, 100, 250);
    const auto out = drawn(false, f, colours, {3, 1}, format);
    EXPECT_EQ(out[0], colours[0]);
    EXPECT_EQ(out[2], colours[1]);
    EXPECT_EQ(out[1], win::pack(format, 100, 50, 130));
  }
}

// Per output row: the mean level of one channel.
std::vector<double> row_means(const std::vector<uint32_t>& out, win::Size size, int shift = 8) {
  std::vector<double> means(static_cast<size_t>(size.height));
  for (int y = 0; y < size.height; ++y) {
    double sum = 0;
    for (int x = 0; x < size.width; ++x) sum += channel(out[static_cast<size_t>(y) * size.width + x], shift);
    means[static_cast<size_t>(y)] = sum / size.width;
  }
  return means;
}

int minima(const std::vector<double>& v) {
  int n = 0;
  for (size_t i = 1; i + 1 < v.size(); ++i) n += v[i] < v[i - 1] && v[i] <= v[i + 1];
  return n;
}

// The crt's scan lines: two for each row of the 200-line modes (double-scanned), one for
// each row of the others; a gap between each two lines, narrower where they are bright.
TEST(Crt, ScanLinesDoubleScannedAndGapsNarrowerWhereBright) {
  struct Case {
    int w, h;
    win::Size size;
    int lines;
  };
  const Case cases[] = {{320, 200, {1600, 1200}, 400},
                        {640, 480, {1920, 1440}, 480},
                        {640, 350, {1400, 1050}, 350},
                        {640, 200, {1600, 1200}, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(win::crt_scan_lines(c.h), c.lines);
    double depth[2] = {};
    for (const int level : {60, 160, 250}) {
      const Frame f(c.w, c.h, [level](int, int) { return static_cast<uint8_t>(level); });
      const auto means = row_means(drawn(true, f, greys(), c.size), c.size);
      // The gaps between lines, counted where the means dip (the first line's top edge
      // is no gap between two); near full level the beams meet.
      if (level < 200) {
        EXPECT_EQ(minima(means) + 1, c.lines) << "level " << level;
      }
      const auto [lo, hi] = std::minmax_element(means.begin(), means.end());
      if (level != 160) depth[level > 128] = *lo / *hi;
    }
    EXPECT_GT(depth[1], depth[0] + 0.2) << "the bright gap is not narrower";
    EXPECT_LT(depth[0], 0.6) << "no dark gap between dark lines";
  }
}

// Average brightness within a tenth of flat's, for dark, middle and bright levels and a
// picture of many; at the auto sizes of the usual screens.
TEST(Crt, AverageBrightnessStaysWithinATenthOfFlat) {
  struct Case {
    const char* what;
    int w, h;
    std::function<uint8_t(int, int)> value;
    win::Size size;
  };
  const auto level = [](int v) { return [v](int, int) { return static_cast<uint8_t>(v); }; };
  const Case cases[] = {
      {"white", 320, 200, level(255), {1440, 1080}},
      {"white", 640, 480, level(255), {1024, 768}},
      {"middle grey", 320, 200, level(128), {960, 720}},
      {"dark grey", 640, 480, level(40), {1440, 1080}},
      {"bands of every level", 320, 200,
       [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3) % 256); }, {1440, 1080}},
  };
  for (const Case& c : cases) {
    const Frame f(c.w, c.h, c.value);
    const auto flat = drawn(false, f, greys(), c.size), crt = drawn(true, f, greys(), c.size);
    double sum_flat = 0, sum_crt = 0;
    for (size_t i = 0; i < flat.size(); ++i)
      for (const int shift : {0, 8, 16}) sum_flat += channel(flat[i], shift), sum_crt += channel(crt[i], shift);
    EXPECT_NEAR(sum_crt / sum_flat, 1.0, 0.1) << c.what << " at " << c.size.width << " x " << c.size.height;
  }
}

// The mask: in white, each column's stripe keeps its own channel full and dims the other
// two, red, green, blue from the left; in the page's byte order as in the window's.
TEST(Crt, MaskStripesRedGreenBlueInEitherFormat) {
  const Frame f(320, 200, [](int, int) { return uint8_t{255}; });
  for (const win::PixelFormat format :
       {win::PixelFormat{}, win::PixelFormat{0, 8, 16, 0xff000000u}}) {
    const win::Size size{960, 1200};
    const auto out = drawn(true, f, greys(format), size, format);
    const int shifts[3] = {format.red, format.green, format.blue};
    const uint32_t middle = out[static_cast<size_t>(1) * size.width + 300];  // a line's centre row
    EXPECT_EQ(middle & format.opaque, format.opaque);
    for (int x = 300; x < 303; ++x) {
      const uint32_t p = out[static_cast<size_t>(1) * size.width + x];
      for (int k = 0; k < 3; ++k) {
        if (k == x % 3)
          EXPECT_EQ(channel(p, shifts[k]), 255) << "column " << x << " channel " << k;
        else
          EXPECT_LT(channel(p, shifts[k]), 250) << "column " << x << " channel " << k;
      }
    }
  }
}

TEST(Crt, TextModeIsBlack) {
  platform::vga::FrameView text;
  std::vector<uint32_t> out(12, 0x123456);
  win::draw_crt(text, greys(), {}, {4, 3}, out.data(), 4);
  EXPECT_EQ(out, std::vector<uint32_t>(12, 0));
}

}  // namespace look
