/*
 * Checks the PNG writer by drawing into the adapter, writing its frame into a temporary directory
 * and reading the file back. The tests that succeed compare colour indices, palette and pixel
 * aspect in a 256 colour and a 16 colour mode; the last asks for a path whose directory does not
 * exist. The adapter is shared, so each test resets the platform and sets a mode before it uses
 * the pixels.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform;

// An 'F' in colour 1 on colour 2, so a flipped or shifted image cannot pass.
void draw_f(vga::Adapter& a) {
  // A mode must be set first: the pixels are one byte each, row after row, and the width gives the
  // step from one row to the next.
  uint8_t* p = a.pixels();
  const int w = a.width();
  std::fill_n(p, w * a.height(), uint8_t{2});
  for (int y = 1; y <= 5; ++y) p[y * w + 1] = 1;
  for (int x = 1; x <= 3; ++x) p[1 * w + x] = 1;
  for (int x = 1; x <= 2; ++x) p[3 * w + x] = 1;
  p[(a.height() - 1) * w + (w - 1)] = 3;  // bottom right corner
}

TEST(Png, HoldsTheExactIndicesPaletteAndPixelAspect) {
  testkit::TempDir dir;
  reset(testkit::headless_settings(dir.path()));
  vga::Adapter& a = vga::adapter();
  ASSERT_TRUE(a.set_mode(vga::ModeId::vga_320x200x256));
  draw_f(a);
  // 6-bit 63 is 8-bit 255, 1 is 4, 32 is 130: (v << 2) | (v >> 4).
  const uint8_t colours[] = {0, 0, 0, 63, 0, 0, 0, 0, 63, 1, 32, 62};
  // Three bytes a colour, from colour 0 on. Colour 3 has three different channels, so swapped ones
  // show: 62 becomes 248 | 3 = 251.
  a.load_dac_block(0, 4, colours);
  const auto file = dir.path() / "shot.png";
  screen::write_png(file, a.frame());

  const testkit::Png png = testkit::read_png(file);
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  EXPECT_EQ(png.bit_depth, 8);
  ASSERT_EQ(png.palette.size(), 256u);
  EXPECT_EQ(png.palette[1], (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(png.palette[2], (std::array<uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(png.palette[3], (std::array<uint8_t, 3>{4, 130, 251}));
  EXPECT_TRUE(std::equal(png.indices.begin(), png.indices.end(), a.pixels()));
  EXPECT_EQ(png.at(1, 1), 1);
  EXPECT_EQ(png.at(3, 1), 1);
  // Just past the short bar, which ends at x = 2, so this is background.
  EXPECT_EQ(png.at(3, 3), 2);
  EXPECT_EQ(png.at(319, 199), 3);
  // A 320 x 200 pixel is 5 wide for 6 high on a 4:3 screen: 6 per unit across, 5 down.
  ASSERT_TRUE(png.has_phys);
  EXPECT_EQ(png.phys_x, 6u);
  EXPECT_EQ(png.phys_y, 5u);
}

TEST(Png, SixteenColourModesWriteTheirSixteenColours) {
  testkit::TempDir dir;
  reset(testkit::headless_settings(dir.path()));
  vga::Adapter& a = vga::adapter();
  ASSERT_TRUE(a.set_mode(vga::ModeId::vga_640x480x16));
  draw_f(a);
  const auto file = dir.path() / "shot.png";
  screen::write_png(file, a.frame());
  const testkit::Png png = testkit::read_png(file);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.palette.size(), 16u);
  // No DAC block is loaded here, so these are the colours the mode itself starts with.
  EXPECT_EQ(png.palette[1], (std::array<uint8_t, 3>{0, 0, 170}));
  EXPECT_EQ(png.palette[15], (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(png.at(2, 1), 1);
  // 640 x 480 is already 4:3, so its pixels are square.
  EXPECT_EQ(png.phys_x, 1u);
  EXPECT_EQ(png.phys_y, 1u);
}

TEST(Png, AFailedWriteLeavesNoFileAndSaysWhy) {
  testkit::TempDir dir;
  reset(testkit::headless_settings(dir.path()));
  ASSERT_TRUE(vga::adapter().set_mode(vga::ModeId::vga_320x200x256));
  const auto file = dir.path() / "gone" / "shot.png";
  EXPECT_THROW(screen::write_png(file, vga::adapter().frame()), screen::OutputError);
  EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

}  // namespace
