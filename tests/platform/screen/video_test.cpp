#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/platform/screen/video_probe.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform;
using namespace recording_test;
using platform::core::clock;  // not the C library's

constexpr core::Nanos kMs = core::kSecond / 1000;

// Quadrants of colours `tl`, `tr`, `bl` (bottom right as top right), so a flip, a swap
// of halves or of channels shows.
void draw_quadrants(vga::ModeId mode, uint8_t tl, uint8_t tr, uint8_t bl) {
  vga::Adapter& a = vga::adapter();
  ASSERT_TRUE(a.set_mode(mode));
  const int w = a.width(), h = a.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a.pixels()[y * w + x] = x >= w / 2 ? tr : (y < h / 2 ? tl : bl);
}

// The screen as RGB rows at the mode's own size.
struct Screen {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  friend bool operator==(const Screen&, const Screen&) = default;
};

Screen screen_now() {
  const vga::FrameView frame = vga::adapter().frame();
  const auto colours = screen::rgb8_palette(frame);
  Screen s{frame.width, frame.height, {}};
  const uint8_t mask = static_cast<uint8_t>(frame.colours >= 256 ? 255 : frame.colours - 1);
  for (int i = 0; i < frame.width * frame.height; ++i) {
    const screen::Rgb8 c = colours[frame.pixels[i] & mask];
    s.rgb.insert(s.rgb.end(), {c.red, c.green, c.blue});
  }
  return s;
}

// The screen at every refresh from the first that shows graphics, as a recording sees it,
// and the screen the run ends on.
class ScreenTrace final : public core::RefreshListener {
 public:
  ScreenTrace() { clock().add_listener(this); }
  ~ScreenTrace() override { clock().remove_listener(this); }
  void on_refresh(uint64_t, core::Nanos) override {
    if (vga::adapter().frame().graphics) refreshes.push_back(screen_now());
  }
  // What a recording holds: every refresh, then the last screen if it differs.
  std::vector<Screen> recorded() const {
    std::vector<Screen> all = refreshes;
    const Screen last = screen_now();
    if (all.empty() || !(all.back() == last)) all.push_back(last);
    return all;
  }
  std::vector<Screen> refreshes;
};

// The largest difference in any channel between `frame` (1280 x 960 RGB) and `screen`
// scaled to it nearest-neighbour, by pixel centres.
int largest_difference(const std::vector<uint8_t>& frame, const Screen& screen) {
  int largest = 0;
  for (int y = 0; y < 960; ++y) {
    const int sy = (2 * y + 1) * screen.height / (2 * 960);
    for (int x = 0; x < 1280; ++x) {
      const int sx = (2 * x + 1) * screen.width / (2 * 1280);
      for (int c = 0; c < 3; ++c) {
        const int got = frame[(static_cast<size_t>(y) * 1280 + x) * 3 + c];
        const int want = screen.rgb[(static_cast<size_t>(sy) * screen.width + sx) * 3 + c];
        largest = std::max(largest, std::abs(got - want));
      }
    }
  }
  return largest;
}

void expect_near(const Rgb& got, const Rgb& want, const std::string& where) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << where << " channel " << c;
}

TEST(FfmpegWriter, EveryRefreshOfEitherModeAt1280x960) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* container : {"mp4", "webm"}) {
    SCOPED_TRACE(container);
    testkit::TempDir dir;
    auto s = testkit::headless_settings(dir.path());
    s.record = dir.path() / (std::string("run.") + container);
    testkit::CapturedConsole console;
    // Half a second of each mode: refreshes 1..35 fall before 0.5 s, 36..70 before 1 s.
    const int code = run_with(s, "test", [] {
      draw_quadrants(vga::ModeId::vga_320x200x256, 1, 2, 3);
      const uint8_t dac[] = {63, 0, 0, 0, 0, 63, 0, 63, 0};
      vga::adapter().load_dac_block(1, 3, dac);
      clock().wait(500 * kMs);
      draw_quadrants(vga::ModeId::vga_640x480x16, 4, 1, 2);  // red, blue, green of 16
      clock().wait(500 * kMs);
    });
    ASSERT_EQ(code, 0) << console.err();
    const Probe p = probe(*s.record);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 960);
    EXPECT_EQ(p.frames, 70);
    EXPECT_NEAR(p.frame_rate, 70.086, 0.001);

    const auto first = read_frame(*s.record, 0);
    const auto last = read_frame(*s.record, 69);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(last.empty());
    expect_near(pixel(first, 320, 240), {255, 0, 0}, "first, top left");
    expect_near(pixel(first, 960, 240), {0, 0, 255}, "first, top right");
    expect_near(pixel(first, 320, 720), {0, 255, 0}, "first, bottom left");
    expect_near(pixel(last, 320, 240), {170, 0, 0}, "last, top left");
    expect_near(pixel(last, 960, 720), {0, 0, 170}, "last, bottom right");
    expect_near(pixel(last, 320, 720), {0, 170, 0}, "last, bottom left");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "only the video is left";
  }
}

// Bands of saturated colours one to three pixels high and wide, so that 4:2:0 has to
// average colours at many edges, some inside one 2 x 2 block of the video.
void draw_bands(vga::ModeId mode) {
  vga::Adapter& a = vga::adapter();
  ASSERT_TRUE(a.set_mode(mode));
  const int w = a.width(), h = a.height(), colours = a.frame().colours;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      a.pixels()[y * w + x] =
          static_cast<uint8_t>(((x / (1 + x % 3)) + 5 * (y / (1 + y % 3))) % std::min(colours, 8));
  const uint8_t dac[] = {0,  0,  0, 63, 0, 0,  0, 63, 0,  0,  0,  63,
                         63, 63, 0, 63, 0, 63, 0, 63, 63, 63, 63, 63};
  if (colours == 256) a.load_dac_block(0, 8, dac);
}

// The decoded video stays as close to the screen as the encoder's settings allow: 4:2:0
// at edges of colour is most of what is lost (up to 240 here, where red meets green
// inside one 2 x 2 block). The bounds are the differences these recordings had: the
// webm's since its encoder ran on threads, the mp4's since it was made for sharing (a
// lossy encoding whose worst pixel says little: its measure is SSIM over the scroller's
// whole run, in sharing_tests).
TEST(FfmpegWriter, DecodedFramesStayAsCloseToTheScreenAsBefore) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char* container;
    vga::ModeId mode;
    int bound;
  };
  const Case cases[] = {
      {"mp4", vga::ModeId::vga_320x200x256, 255},
      {"mp4", vga::ModeId::vga_640x480x16, 28},
      {"webm", vga::ModeId::vga_320x200x256, 240},
      {"webm", vga::ModeId::vga_640x480x16, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.container) + " " + std::to_string(static_cast<int>(c.mode)));
    testkit::TempDir dir;
    auto s = testkit::headless_settings(dir.path());
    s.record = dir.path() / (std::string("run.") + c.container);
    testkit::CapturedConsole console;
    Screen shown;
    const int code = run_with(s, "test", [&] {
      draw_bands(c.mode);
      clock().wait(200 * kMs);
      shown = screen_now();
    });
    ASSERT_EQ(code, 0) << console.err();
    const Probe p = probe(*s.record);
    EXPECT_EQ(p.frames, 14);
    const auto last = read_frame(*s.record, p.frames - 1);
    ASSERT_FALSE(last.empty());
    const int largest = largest_difference(last, shown);
    EXPECT_LE(largest, c.bound);
  }
}

// The archive keeps every refresh at the mode's own size, each decoded frame the screen
// at that refresh byte for byte: all 256 colours, a DAC that changes between refreshes,
// pixels that change within one.
TEST(FfmpegWriter, AnMkvHoldsEveryRefreshExactly) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    vga::ModeId mode;
    int width, height;
  };
  for (const Case& c : {Case{vga::ModeId::vga_320x200x256, 320, 200},
                        Case{vga::ModeId::vga_640x480x16, 640, 480}}) {
    SCOPED_TRACE(c.width);
    testkit::TempDir dir;
    auto s = testkit::headless_settings(dir.path());
    s.record = dir.path() / "run.mkv";
    testkit::CapturedConsole console;
    std::vector<Screen> want;
    const int code = run_with(s, "test", [&] {
      ScreenTrace trace;
      clock().wait(30 * kMs);  // text mode first: not recorded
      vga::Adapter& a = vga::adapter();
      ASSERT_TRUE(a.set_mode(c.mode));
      const int w = a.width(), h = a.height();
      uint8_t dac[768];
      for (int step = 0; step < 12; ++step) {
        for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7 + step * 5) & 63);
        a.load_dac_block(0, 256, dac);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            a.pixels()[y * w + x] = static_cast<uint8_t>(x + 3 * y + step);
        clock().wait(9 * kMs);   // under a refresh: some show one step twice, some none
        a.pixels()[step] = 255;  // the run ends on a screen no refresh showed
      }
      want = trace.recorded();
    });
    ASSERT_EQ(code, 0) << console.err();
    const Probe p = probe(*s.record);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.display_aspect, "4:3");
    EXPECT_NEAR(p.frame_rate, 70.086, 0.001);
    const auto got = read_frames(*s.record, c.width, c.height);
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n)
      EXPECT_TRUE(got[n] == want[n].rgb) << "frame " << n << " is not the screen";
  }
}

// The same run makes the same file, byte for byte, run after run and on a machine of one
// core as on this one: nothing of the moment or of the machine (a muxer's random
// identifier, a thread's timing, the number of cores) goes into it.
TEST(FfmpegWriter, TheSameRunMakesTheSameFile) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  for (const char* container : {"mkv", "mp4", "webm"}) {
    SCOPED_TRACE(container);
    std::string made[2];
    for (std::string& bytes : made) {
      // The second run, and the ffmpeg it starts, on one of this process's cores.
      if (&bytes == &made[1]) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
          if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
          }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
      }
      testkit::TempDir dir;
      auto s = testkit::headless_settings(dir.path());
      s.record = dir.path() / (std::string("run.") + container);
      testkit::CapturedConsole console;
      const int code = run_with(s, "test", [&] {
        draw_bands(vga::ModeId::vga_320x200x256);
        clock().wait(100 * kMs);
      });
      ASSERT_EQ(code, 0) << console.err();
      bytes = testkit::read_file(*s.record);
      ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
    EXPECT_FALSE(made[0].empty());
    EXPECT_TRUE(made[0] == made[1]) << "two runs made two files";
  }
}

TEST(FfmpegWriter, AnMkvEndsAtAModeOfAnotherSizeAndSaysSo) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testkit::TempDir dir;
  auto s = testkit::headless_settings(dir.path());
  s.record = dir.path() / "run.mkv";
  testkit::CapturedConsole console;
  Screen first;
  const int code = run_with(s, "test", [&] {
    draw_quadrants(vga::ModeId::vga_320x200x256, 1, 2, 3);
    clock().wait(100 * kMs);
    first = screen_now();
    draw_quadrants(vga::ModeId::vga_640x480x16, 4, 1, 2);
    clock().wait(100 * kMs);
  });
  EXPECT_EQ(code, core::kExitOutputFailed);
  EXPECT_NE(console.err().find("changed from 320 x 200 to 640 x 480"), std::string::npos)
      << console.err();
  const auto frames = read_frames(*s.record, 320, 200);
  ASSERT_EQ(frames.size(), 7u);  // refreshes 1..7 fall in the first 100 ms
  EXPECT_TRUE(frames.back() == first.rgb);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "only the archive is left";
}

TEST(FfmpegWriter, WithoutFfmpegTheRunSaysSoAndFails) {
  testkit::TempDir dir;
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.path().c_str(), 1);  // an empty directory: no ffmpeg on it
  auto s = testkit::headless_settings(dir.path());
  s.record = dir.path() / "run.mp4";
  testkit::CapturedConsole console;
  const int code = run_with(s, "test", [] {
    draw_quadrants(vga::ModeId::vga_320x200x256, 1, 2, 3);
    clock().wait(100 * kMs);
  });
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(code, core::kExitOutputFailed);
  EXPECT_NE(console.err().find("needs ffmpeg, which is not installed"), std::string::npos)
      << console.err();
  EXPECT_FALSE(std::filesystem::exists(*s.record));
}

}  // namespace
