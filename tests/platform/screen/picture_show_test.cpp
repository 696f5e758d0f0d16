// Recordings of the real picture show: its fade is the one place a program lives on DAC
// changes alone.
#include <gtest/gtest.h>

#include <string>

#include "picture/picture.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/platform/screen/gif_reader.h"
#include "tests/platform/screen/video_probe.h"
#include "tests/testkit/testkit.h"

using namespace picture;

namespace {

using namespace platform;
using namespace recording_test;

std::string bundled_picture() {
  return testkit::read_file(testkit::bundled_disk() / "#mydemo" / "yot.bmp");
}

// The colour fade step n (0..50) gives a pixel of colour number c of the picture.
Rgb faded(const std::string& bmp, uint8_t c, int n) {
  const auto channel = [&](int offset) {
    const int p = static_cast<uint8_t>(bmp[54 + 4 * c + offset]) / 4;
    return screen::expand6(static_cast<uint8_t>(n * p / 50));
  };
  return {channel(2), channel(1), channel(0)};
}

// The fade step a frame shows, if every pixel shows that one step; -1 if none does.
int fade_step_of(const Gif& gif, size_t frame, const testkit::Png& indices,
                 const std::string& bmp) {
  for (int n = 0; n <= 50; ++n) {
    bool all = true;
    for (int y = 0; y < gif.height && all; ++y)
      for (int x = 0; x < gif.width && all; ++x)
        all = gif.at(frame, x, y) == faded(bmp, indices.at(x, y), n);
    if (all) return n;
  }
  return -1;
}

TEST(PictureShowRecording, TheGifFadesInStepByStepAndEndsOnTheScreenshot) {
  testkit::TempDir dir;
  const auto gif_path = dir.path() / "picture.gif";
  const auto shot = dir.path() / "shot.png";
  const auto r = testkit::run_program(
      "picture", {{"VGADEMO_RECORD", gif_path.string()}, {"VGADEMO_SCREENSHOT", shot.string()}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Gif gif = read_gif(gif_path);
  ASSERT_TRUE(gif.valid);
  const testkit::Png png = testkit::read_png(shot);
  const std::string bmp = bundled_picture();
  ASSERT_EQ(gif.width, png.width);
  ASSERT_EQ(gif.height, png.height);
  ASSERT_GE(gif.frames.size(), 3u);

  // Black while it draws, then steps of the fade in order, then the picture itself for
  // the 3000 ms hold.
  const size_t last = gif.frames.size() - 1;
  EXPECT_EQ(fade_step_of(gif, 0, png, bmp), 0);
  int previous = 0;
  for (size_t f = 1; f < last; ++f) {
    const int n = fade_step_of(gif, f, png, bmp);
    EXPECT_GT(n, previous) << "frame " << f << " is not a later fade step";
    EXPECT_LT(n, 50) << "frame " << f;
    EXPECT_TRUE(gif.frames[f].local_table) << "frame " << f;
    previous = n;
  }
  EXPECT_EQ(fade_step_of(gif, last, png, bmp), 50);
  EXPECT_NEAR(gif.frames[last].delay, 300, 2);
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      ASSERT_EQ(gif.at(last, x, y), png.palette[png.at(x, y)]) << x << "," << y;
}

TEST(PictureShowRecording, APictureCutShortStillLeavesAGifOfTheBlackScreen) {
  testkit::TempDir dir;
  dir.copy_from_disk("zq");
  dir.write("#mydemo/yot.bmp", bundled_picture().substr(0, 1078 + 32000));
  const auto gif_path = dir.path() / "picture.gif";
  const auto r = testkit::run_program(
      "picture", {{"VGADEMO_DRIVE_C", dir.path().string()}, {"VGADEMO_RECORD", gif_path.string()}});
  ASSERT_EQ(r.exit_code, 100) << r.err;
  EXPECT_NE(r.err.find("Runtime error 100"), std::string::npos) << r.err;
  const Gif gif = read_gif(gif_path);
  ASSERT_TRUE(gif.valid);
  ASSERT_FALSE(gif.frames.empty());
  const size_t last = gif.frames.size() - 1;
  for (int y = 0; y < gif.height; ++y)
    for (int x = 0; x < gif.width; ++x) ASSERT_EQ(gif.at(last, x, y), (Rgb{0, 0, 0}));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Counts, on its own, the refreshes that show graphics.
struct GraphicsRefreshes : core::RefreshListener {
  int count = 0;
  void on_refresh(uint64_t, core::Nanos) override { count += vga::adapter().graphics(); }
};

TEST(PictureShowRecording, TheVideoHoldsEveryRefreshOfTheShowAt1280x960) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  testkit::TempDir dir;
  auto s = testkit::headless_settings(testkit::bundled_disk());
  s.record = dir.path() / "picture.mp4";
  GraphicsRefreshes seen;
  testkit::CapturedConsole console;
  const int code = run_with(s, "picture", [&] {
    core::clock().add_listener(&seen);
    VideoSupportStartUp();
    PictureMain();
  });
  core::clock().remove_listener(&seen);
  ASSERT_EQ(code, 0) << console.err();
  // 3000 ms of hold alone is 210 refreshes.
  ASSERT_GT(seen.count, 210);
  const Probe p = probe(*s.record);
  EXPECT_EQ(p.width, 1280);
  EXPECT_EQ(p.height, 960);
  EXPECT_EQ(p.frames, seen.count);
}

}  // namespace
