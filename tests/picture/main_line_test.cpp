/*
 * Runs the whole picture program on an emulated PC and checks what the screen, the DAC and the
 * clock held at each palette load. A main-line test builds a Drive, writes the picture to it and
 * passes a Watcher to run_picture; the checks come after the run, on the copies the Watcher took.
 * A good run makes 52 loads: index 0 is black, index n from 1 to 50 is fade step n, and index 51
 * is the finished palette. The last test leaves the main line out and calls FadeStep on palettes
 * it fills itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "picture/picture.h"
#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "tests/picture/picture_fixture.h"
#include "tests/testkit/testkit.h"
#include "video/video.h"

using namespace picture;

namespace {

using picture_test::picture_colour;
using platform::core::Nanos;

// What the emulated PC looked like at each DAC load, and when graphics closed.
struct Watcher : platform::vga::DacListener, platform::vga::ModeListener {
  // A snapshot must own its data: the DAC and the pixels go on changing after the callback, and
  // the checks run once graphics is closed.
  struct Load {
    int first, count;
    platform::vga::Dac dac;
    std::vector<uint8_t> screen;
    uint32_t heap_free;
    Nanos at;
  };
  std::vector<Load> loads;
  // Stays -1 until a mode change is seen.
  Nanos closed_at = -1;

  void after_dac_load(int first, int count) override {
    const auto& a = platform::vga::adapter();
    // 64000 is 320 x 200 at one byte a pixel, so the copy is the full screen, top row first.
    loads.push_back({first, count, a.dac(), std::vector<uint8_t>(a.pixels(), a.pixels() + 64000),
                     platform::dos::MemAvail(), platform::core::clock().now()});
  }
  // Each mode change overwrites the time, so what is left after a run is the last change, the one
  // that closes graphics.
  void before_mode_change() override { closed_at = platform::core::clock().now(); }
};

struct PixelTrace : platform::graph::Tracer {
  std::vector<std::array<int, 3>> calls;
  void put_pixel(int16_t x, int16_t y, uint16_t colour) override {
    calls.push_back({x, y, colour});
  }
};

// The whole main line in this process, with `watch` and `trace` looking on.
int run_picture(const picture_test::Drive& drive, Watcher& watch, PixelTrace* trace = nullptr) {
  // The console is captured before the run starts, so that start-up messages count too in the
  // check that nothing went to the error output.
  testkit::CapturedConsole console;
  const int code = platform::run_with(testkit::headless_settings(drive.dir.path()), "picture", [&] {
    platform::vga::adapter().add_dac_listener(&watch);
    platform::vga::adapter().add_mode_listener(&watch);
    platform::graph::set_tracer(trace);
    VideoSupportStartUp();
    PictureMain();
  });
  // The tracer belongs to the calling test, so the pointer must be cleared before that object goes
  // out of scope.
  platform::graph::set_tracer(nullptr);
  EXPECT_EQ(console.err(), "");
  return code;
}

TEST(PictureMainLine, DrawsUnderBlackThenFadesInFiftyStepsThenHolds) {
  picture_test::Drive drive;
  drive.write_picture(picture_test::picture_file());
  Watcher watch;
  ASSERT_EQ(run_picture(drive, watch), 0);
  // A fatal check, because the lines below index up to loads[51].
  ASSERT_EQ(watch.loads.size(), 52u);

  for (const auto& load : watch.loads) {
    EXPECT_EQ(load.first, 0);
    EXPECT_EQ(load.count, 256);
  }
  // The black load comes before anything is drawn, the fade after everything is.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(watch.loads[0].dac[i], (platform::vga::Rgb6{0, 0, 0}));
  EXPECT_EQ(watch.loads[0].screen, std::vector<uint8_t>(64000, 0));
  EXPECT_EQ(watch.loads[1].screen, picture_test::screen_pixels());
  // Both buffers are back on the heap before the fade.
  EXPECT_GE(watch.loads[1].heap_free - watch.loads[0].heap_free, 64000u + 1078u);

  // The product is worked out as int, at most 50 * 63 = 3150, and narrowed only after the
  // division. At step 4 a component of 63 gives 252 / 50 = 5. The load index equals the step
  // number because the black load takes index 0.
  for (int n = 1; n <= 50; ++n) {
    for (int i = 0; i < 256; ++i) {
      const auto p = picture_colour(i);
      const platform::vga::Rgb6 want{uint8_t(n * p.red / 50), uint8_t(n * p.green / 50),
                                     uint8_t(n * p.blue / 50)};
      ASSERT_EQ(watch.loads[n].dac[i], want) << "step " << n << ", entry " << i;
    }
  }
  // Step 50 already gives the full colours, since 50 * c / 50 = c; this is one more load of the
  // palette itself.
  for (int i = 0; i < 256; ++i) {
    const auto p = picture_colour(i);
    EXPECT_EQ(watch.loads[51].dac[i], (platform::vga::Rgb6{p.red, p.green, p.blue}));
  }
  // The fade is not paced; the 3000 ms hold lies between the last load and the close.
  EXPECT_LT(watch.loads[50].at - watch.loads[1].at, 100 * platform::core::kSecond / 1000);
  EXPECT_GE(watch.closed_at - watch.loads[51].at, 3 * platform::core::kSecond);
  // Times are in nanoseconds, so the hold may overrun its three seconds by less than 1 ms.
  EXPECT_LT(watch.closed_at - watch.loads[51].at, 3 * platform::core::kSecond + 1'000'000);
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

TEST(PictureMainLine, FadeOfTheBrightestAndTheFaintestComponent) {
  picture_test::Drive drive;
  drive.write_picture(picture_test::picture_file());
  Watcher watch;
  ASSERT_EQ(run_picture(drive, watch), 0);
  ASSERT_EQ(watch.loads.size(), 52u);
  // Entry 1 is 255, 4, 3 in the file: red 63, green 1, blue 0.
  struct Step {
    // The blue of entry 1 is 3 / 4 = 0 and stays 0 at every step, so it needs no column.
    int n, red, green;
  };
  // Red follows n * 63 / 50: step 3 gives 189 / 50 = 3 and step 4 gives 252 / 50 = 5, so the value
  // 4 is skipped. Step 49 gives 3087 / 50 = 61. Green is 1 and so stays 0 through step 49, turning
  // to 1 only at step 50.
  for (const Step s : {Step{1, 1, 0}, Step{2, 2, 0}, Step{3, 3, 0}, Step{4, 5, 0}, Step{25, 31, 0},
                       Step{49, 61, 0}, Step{50, 63, 1}}) {
    EXPECT_EQ(watch.loads[s.n].dac[1].red, s.red) << "step " << s.n;
    EXPECT_EQ(watch.loads[s.n].dac[1].green, s.green) << "step " << s.n;
    EXPECT_EQ(watch.loads[s.n].dac[1].blue, 0) << "step " << s.n;
  }
}

// The tracer sees the PutPixel calls in order, which the finished screen cannot show. Pixels of
// colour 0 get no call: the screen is all zeros beforehand, so they already look right.
TEST(PictureMainLine, PutsEveryNonZeroPixelBottomRowFirst) {
  picture_test::Drive drive;
  drive.write_picture(picture_test::picture_file());
  Watcher watch;
  PixelTrace trace;
  ASSERT_EQ(run_picture(drive, watch, &trace), 0);
  std::vector<std::array<int, 3>> want;
  for (int y = 199; y >= 0; --y)
    for (int x = 0; x < 320; ++x)
      if (const int c = picture_test::screen_pixel(x, y); c != 0) want.push_back({x, y, c});
  // Sizes are compared first and fatally, so that front and back are not called on an empty list
  // and a wrong count is reported as such.
  ASSERT_EQ(trace.calls.size(), want.size());
  EXPECT_EQ(trace.calls.front(), (std::array<int, 3>{0, 199, 11}));
  EXPECT_EQ(trace.calls.back(), (std::array<int, 3>{319, 0, 33}));
  EXPECT_EQ(trace.calls, want);
}

TEST(PictureMainLine, ColourTableEntriesBecomeSixBitColours) {
  picture_test::Drive drive;
  drive.write_picture(picture_test::picture_file());
  Watcher watch;
  ASSERT_EQ(run_picture(drive, watch), 0);
  struct Entry {
    int index;
    RgbTriple want;
  };
  // Each component is the file's 8-bit value divided by 4: entry 0 is 200, 100, 8 and becomes 50,
  // 25, 2. The file stores blue first, and entries 1 and 2 mirror each other, so swapping red and
  // blue would show.
  for (const Entry e :
       {Entry{0, {50, 25, 2}}, Entry{1, {63, 1, 0}}, Entry{2, {1, 0, 63}}, Entry{3, {2, 16, 32}}})
    EXPECT_EQ(PicturePalette[e.index], e.want) << "entry " << e.index;
  for (int i = 0; i < 256; ++i) {
    const auto p = picture_colour(i);
    EXPECT_EQ(PicturePalette[i], (RgbTriple{p.red, p.green, p.blue})) << "entry " << i;
  }
}

// A second run in the same process loads black first again, not the first run's colours.
TEST(PictureMainLine, ASecondRunStartsFromBlack) {
  picture_test::Drive drive;
  drive.write_picture(picture_test::picture_file());
  Watcher first, second;
  ASSERT_EQ(run_picture(drive, first), 0);
  // The palettes are globals that outlive a run, so the second run begins with the first run's
  // colours still in PicturePalette.
  ASSERT_EQ(run_picture(drive, second), 0);
  ASSERT_EQ(second.loads.size(), 52u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(second.loads[0].dac[i], (platform::vga::Rgb6{0, 0, 0}));
  // Step 1 of entry 1: 63 / 50 = 1 for red, 1 / 50 = 0 for green and 0 for blue.
  EXPECT_EQ(second.loads[1].dac[1], (platform::vga::Rgb6{1, 0, 0}));
}

// One component value, the step n it is scaled by, and the 6-bit result expected.
struct FadeCase {
  uint8_t component;
  int16_t n;
  uint8_t want;
};

TEST(FadeStep, IsNFiftiethsRemainderDropped) {
  testkit::TempDir drive;
  platform::reset(testkit::headless_settings(drive.path()));
  // The cases sit at the edges of the division: 49 at step 1 gives 0 while 50 gives 1, and 37 * 27
  // = 999 gives 19, where rounding would give 20.
  for (const FadeCase c : {FadeCase{63, 1, 1}, FadeCase{63, 4, 5}, FadeCase{63, 25, 31},
                           FadeCase{63, 50, 63}, FadeCase{1, 49, 0}, FadeCase{1, 50, 1},
                           FadeCase{49, 1, 0}, FadeCase{50, 1, 1}, FadeCase{37, 27, 19}}) {
    PicturePalette.fill({0, 0, 0});
    // The same component in a different channel of each of three entries: a swap shows.
    PicturePalette[7] = {c.component, 0, 0};
    PicturePalette[8] = {0, c.component, 0};
    PicturePalette[255] = {0, 0, c.component};
    FadeStep(c.n);
    const auto& dac = platform::vga::adapter().dac();
    const std::string what = std::to_string(c.component) + " at step " + std::to_string(c.n);
    EXPECT_EQ(dac[7], (platform::vga::Rgb6{c.want, 0, 0})) << what;
    EXPECT_EQ(dac[8], (platform::vga::Rgb6{0, c.want, 0})) << what;
    EXPECT_EQ(dac[255], (platform::vga::Rgb6{0, 0, c.want})) << what;
    // The scaled colours are left in FadePalette as well as in the DAC, and PicturePalette is only
    // the source.
    EXPECT_EQ(FadePalette[7], (RgbTriple{c.want, 0, 0})) << what;
  }
}

}  // namespace
