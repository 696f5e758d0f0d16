#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dots/dots_fixture.h"

using namespace dots;

namespace {

TEST(DotsProgram, EndsWithZeroAndLeavesTheBoxedSceneOnTheLastScreenshot) {
  testkit::TempDir drive;
  drive.copy_from_disk("VGA.BGI");
  const auto r = testkit::run_with_screenshot(
      "dots", {{"VGADEMO_DRIVE_C", drive.path().string()}, {"VGADEMO_TIME", "12:00:00.00"}});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.run.out, "");
  ASSERT_TRUE(r.file) << "no screenshot";
  const testkit::Png& png = r.png;
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);

  // The box's own edges and the outermost line, colour 1; the rows and columns just
  // beyond the outermost line blank, one more of them right and below than left and above.
  for (int x = 10; x <= 628; ++x) {
    ASSERT_EQ(png.at(x, 10), 1) << "box top at x " << x;
    ASSERT_EQ(png.at(x, 468), 1) << "box bottom at x " << x;
  }
  for (int y = 10; y <= 468; ++y) {
    ASSERT_EQ(png.at(10, y), 1) << "box left at y " << y;
    ASSERT_EQ(png.at(628, y), 1) << "box right at y " << y;
  }
  for (int x = 1; x <= 637; ++x) {
    ASSERT_EQ(png.at(x, 1), 1) << "outermost top at x " << x;
    ASSERT_EQ(png.at(x, 477), 1) << "outermost bottom at x " << x;
    ASSERT_EQ(png.at(x, 0), 0);
    ASSERT_EQ(png.at(x, 478), 0);
    ASSERT_EQ(png.at(x, 479), 0);
  }
  for (int y = 1; y <= 477; ++y) {
    ASSERT_EQ(png.at(1, y), 1) << "outermost left at y " << y;
    ASSERT_EQ(png.at(637, y), 1) << "outermost right at y " << y;
    ASSERT_EQ(png.at(0, y), 0);
    ASSERT_EQ(png.at(638, y), 0);
    ASSERT_EQ(png.at(639, y), 0);
  }

  // The whole picture is the one the routines leave after the scene and 300 steps,
  // started at the same time of day.
  dots_test::Machine m;
  SetUpScene();
  for (int step = 1; step <= 300; ++step) StepDots();
  const uint8_t* want = platform::vga::adapter().pixels();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(png.at(x, y), want[y * 640 + x]) << "at (" << x << ", " << y << ")";
}

struct NoGraphicsCase {
  const char* what;
  const char* driver_at;  // where on the drive the VGA driver file lies, or nullptr
  const char* adapter;
};

const NoGraphicsCase kNoGraphicsCases[] = {
    {"no driver file on the drive", nullptr, "vga"},
    {"the driver file only in another directory", "zq/bgi/VGA.BGI", "vga"},
    {"no graphics hardware", "VGA.BGI", "none"},
};

TEST(DotsProgram, WithoutGraphicsEndsWithTheLibraryMessageAndOne) {
  for (const auto& c : kNoGraphicsCases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir drive;
    if (c.driver_at) {
      const auto to = drive.path() / c.driver_at;
      std::filesystem::create_directories(to.parent_path());
      std::filesystem::copy_file(testkit::bundled_disk() / "VGA.BGI", to);
    }
    const auto r = testkit::run_program(
        "dots", {{"VGADEMO_DRIVE_C", drive.path().string()}, {"VGADEMO_ADAPTER", c.adapter}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, testkit::kNoGraphicsLine);
  }
}

}  // namespace
