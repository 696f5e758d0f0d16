#include <gtest/gtest.h>
#include <unistd.h>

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

void expect_near(const Rgb& got, const Rgb& want, const std::string& where) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 6) << where << " channel " << c;
}

TEST(VideoRecording, EveryRefreshOfEitherModeAt1280x960) {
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

TEST(VideoRecording, WithoutFfmpegTheRunSaysSoAndFails) {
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
  EXPECT_EQ(code, screen::kExitOutputFailed);
  EXPECT_NE(console.err().find("needs ffmpeg, which is not installed"), std::string::npos)
      << console.err();
  EXPECT_FALSE(std::filesystem::exists(*s.record));
}

}  // namespace
