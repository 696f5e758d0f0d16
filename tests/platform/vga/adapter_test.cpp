/*
 * Drives the emulated display adapter through its public calls and checks the colour registers,
 * modes, frames and listener calls that result. The fixture resets the platform before each test,
 * and all tests then work on the one adapter that the platform hands out. Tests that load colours
 * or draw pixels set a graphics mode first, then read the result back through the register array
 * or a frame view.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform::vga;
using platform::core::AdapterKind;

class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::reset(testkit::headless_settings("/")); }
  // Bound when the fixture is constructed, before SetUp runs, so the tests rely on the reset
  // keeping the same adapter object.
  Adapter& a = adapter();
};

TEST_F(AdapterTest, DacBlockLoadsInOrderAndWrapsAt256) {
  ASSERT_TRUE(a.set_mode(ModeId::vga_320x200x256));
  uint8_t table[768];
  // Values stay below 64 so that they come back unchanged; register 21, for example, gets 63, 0,
  // 1.
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i % 64);
  a.load_dac_block(0, 256, table);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(a.dac()[k], (Rgb6{table[3 * k], table[3 * k + 1], table[3 * k + 2]})) << k;
  }
  // From 250, 256 registers: entry 0 lands in 250, entry 6 wraps round to register 0.
  uint8_t marked[768] = {};
  marked[0] = 1;            // entry 0: red 1
  marked[3 * 6 + 1] = 2;    // entry 6: green 2
  // Lands in register 249, as 250 + 255 = 505 and 505 - 256 = 249.
  marked[3 * 255 + 2] = 3;  // entry 255: blue 3
  a.load_dac_block(250, 256, marked);
  EXPECT_EQ(a.dac()[250], (Rgb6{1, 0, 0}));
  EXPECT_EQ(a.dac()[0], (Rgb6{0, 2, 0}));
  EXPECT_EQ(a.dac()[249], (Rgb6{0, 0, 3}));
}

TEST_F(AdapterTest, DacKeepsSixBitsOfEachComponent) {
  ASSERT_TRUE(a.set_mode(ModeId::vga_320x200x256));
  // The top two bits are dropped, not clamped: 69 becomes 5, where clamping would give 63.
  const uint8_t table[3] = {64 + 5, 255, 63};
  a.load_dac_block(7, 1, table);
  EXPECT_EQ(a.dac()[7], (Rgb6{5, 63, 63}));
}

TEST_F(AdapterTest, VideoBiosServesOnlySetDacBlockAndChargesPerRegister) {
  ASSERT_TRUE(a.set_mode(ModeId::vga_320x200x256));
  uint8_t table[768];
  std::fill(std::begin(table), std::end(table), uint8_t{9});
  Registers other{.ax = 0x1010, .bx = 0, .cx = 256, .dx = 0, .es_dx = table};
  Intr(0x10, other);
  Registers wrong_vector{.ax = 0x1012, .bx = 0, .cx = 256, .dx = 0, .es_dx = table};
  Intr(0x21, wrong_vector);
  // Both calls carried a table of nines, so serving either one would have left 9, 9, 9 here.
  EXPECT_EQ(a.dac()[20], (Rgb6{0, 0, 0}));

  const auto before = platform::core::clock().now();
  Registers set{.ax = 0x1012, .bx = 0, .cx = 256, .dx = 0, .es_dx = table};
  Intr(0x10, set);
  EXPECT_EQ(a.dac()[20], (Rgb6{9, 9, 9}));
  const auto& c = platform::core::costs();
  EXPECT_EQ(platform::core::clock().now() - before, c.bios_call + 256 * c.dac_register);
}

TEST_F(AdapterTest, ModesDependOnTheAdapter) {
  struct Case {
    AdapterKind kind;
    ModeId mode;
    bool there;
  };
  const Case cases[] = {
      {AdapterKind::vga, ModeId::vga_320x200x256, true},
      {AdapterKind::vga, ModeId::vga_640x480x16, true},
      {AdapterKind::vga, ModeId::herc_720x348x2, false},
      {AdapterKind::ega, ModeId::vga_320x200x256, false},
      {AdapterKind::ega, ModeId::ega_640x350x16, true},
      {AdapterKind::cga, ModeId::ega_640x350x16, false},
      {AdapterKind::cga, ModeId::cga_640x200x2, true},
      {AdapterKind::herc, ModeId::herc_720x348x2, true},
      {AdapterKind::herc, ModeId::cga_640x200x2, false},
      {AdapterKind::none, ModeId::cga_640x200x2, false},
  };
  for (const Case& c : cases) {
    // Without a reset for each case, a mode left from the case before could make graphics() true
    // after a refusal.
    a.reset(c.kind);
    EXPECT_EQ(a.set_mode(c.mode), c.there)
        << static_cast<int>(c.kind) << " " << static_cast<int>(c.mode);
    EXPECT_EQ(a.graphics(), c.there);
  }
}

TEST_F(AdapterTest, FrameShowsWhatEachColourNumberShows) {
  ASSERT_TRUE(a.set_mode(ModeId::vga_640x480x16));
  FrameView f = a.frame();
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.colours, 16);
  EXPECT_EQ(f.palette[14], (Rgb6{63, 63, 21}));  // yellow, through the DAC's power-on colours
  EXPECT_EQ(f.aspect.x, 1);
  EXPECT_EQ(f.aspect.y, 1);

  ASSERT_TRUE(a.set_mode(ModeId::vga_320x200x256));
  const uint8_t red[3] = {63, 0, 0};
  a.load_dac_block(200, 1, red);
  f = a.frame();
  EXPECT_EQ(f.palette[200], (Rgb6{63, 0, 0}));
  // Pixel shape, width to height: 320 x 5 to 200 x 6 is 1600 to 1200, a 4:3 picture.
  EXPECT_EQ(f.aspect.x, 5);
  EXPECT_EQ(f.aspect.y, 6);

  a.reset(AdapterKind::cga);
  ASSERT_TRUE(a.set_mode(ModeId::cga_640x200x2));
  f = a.frame();
  EXPECT_EQ(f.palette[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(f.palette[1], (Rgb6{63, 63, 63}));
  EXPECT_EQ(f.aspect.x, 5);
  EXPECT_EQ(f.aspect.y, 12);
}

struct CountingListener : ModeListener {
  int calls = 0;
  // Differs from the 42 drawn below, so a callback that never ran can't pass.
  uint8_t first_pixel = 0xff;
  void before_mode_change() override {
    ++calls;
    first_pixel = adapter().pixels()[0];
  }
};

TEST_F(AdapterTest, ModeListenersSeeTheLastPictureBeforeItGoes) {
  CountingListener l;
  a.add_mode_listener(&l);
  a.set_text_mode();  // already text: nothing closes
  EXPECT_EQ(l.calls, 0);
  ASSERT_TRUE(a.set_mode(ModeId::vga_320x200x256));
  a.pixels()[0] = 42;
  a.set_text_mode();
  // Still one call in total, so entering graphics from text notified nobody.
  EXPECT_EQ(l.calls, 1);
  EXPECT_EQ(l.first_pixel, 42);
  EXPECT_FALSE(a.frame().graphics);
  // The adapter was given a pointer to a local, which must be taken back before the local goes out
  // of scope.
  a.remove_mode_listener(&l);
}

}  // namespace
