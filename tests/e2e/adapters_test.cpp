// The programs on the older adapters, end to end: the two that detect the hardware run in
// its mode and colours; the two that need the tri256 driver's VGA mode do not start.
#include <gtest/gtest.h>

#include "tests/testkit/testkit.h"

namespace {

struct Screen {
  int width, height, colours;
  uint32_t phys_x, phys_y;  // the pixel aspect, as pixels per unit across and down
};

const std::map<std::string, Screen>& screens() {
  static const std::map<std::string, Screen> s{
      {"ega", {640, 350, 16, 48, 35}},
      {"cga", {640, 200, 2, 12, 5}},
      {"herc", {720, 348, 2, 45, 29}},
  };
  return s;
}

testkit::ScreenshotRun run_on(const std::string& program, const std::string& adapter) {
  return testkit::run_with_screenshot(program,
                                      {{"VGADEMO_ADAPTER", adapter},
                                       {"VGADEMO_DRIVE_C", testkit::bundled_disk().string()},
                                       {"VGADEMO_TIME", "12:34:56.78"}});
}

void expect_screen(const testkit::ScreenshotRun& r, const Screen& s) {
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  ASSERT_EQ(r.png.width, s.width);
  ASSERT_EQ(r.png.height, s.height);
  EXPECT_EQ(r.png.palette.size(), static_cast<size_t>(s.colours));
  EXPECT_TRUE(r.png.has_phys);
  EXPECT_EQ(r.png.phys_x, s.phys_x);
  EXPECT_EQ(r.png.phys_y, s.phys_y);
}

TEST(Adapters, TrianglesDrawInColoursBelowTheTopOneSoTwoColoursLeaveItBlack) {
  for (const auto& [adapter, screen] : screens()) {
    SCOPED_TRACE(adapter);
    const testkit::ScreenshotRun r = run_on("triangles", adapter);
    expect_screen(r, screen);
    int above = 0, lit = 0;
    for (uint8_t v : r.png.indices) {
      above += v >= screen.colours - 1;
      lit += v != 0;
    }
    if (screen.colours == 2) {
      EXPECT_EQ(lit, 0) << "a two-colour screen draws every triangle in colour 0";
    } else {
      EXPECT_EQ(above, 0) << "the top colour never comes up";
      EXPECT_GT(lit, screen.width * screen.height / 10) << "the triangles are not there";
    }
  }
}

TEST(Adapters, DotsBounceInTheirBoxInTheAdaptersColours) {
  for (const auto& [adapter, screen] : screens()) {
    SCOPED_TRACE(adapter);
    const testkit::ScreenshotRun r = run_on("dots", adapter);
    expect_screen(r, screen);
    const testkit::Png& p = r.png;
    const int left = 10, top = 10, right = screen.width - 1 - 11, bottom = screen.height - 1 - 11;
    // Dots: strictly inside the box, colours 1 .. top - 1 (1 on two colours).
    int dots = 0, stray = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t v = p.at(x, y);
        const bool inside = x > left && x < right && y > top && y < bottom;
        if (!inside || v == 0) continue;
        ++dots;
        stray += screen.colours == 2 ? v != 1 : v >= screen.colours - 1;
      }
    EXPECT_EQ(stray, 0);
    EXPECT_GT(dots, 150) << "most of the 250 dots should show";
    EXPECT_LE(dots, 250);
    // The striped border, ring k at x = left - k: colours 1 1 2 2 1 1 2 2 1 1, and 2
    // is 0 on a two-colour screen, whose colour numbers keep one bit.
    const int mid = (top + bottom) / 2;
    for (int k = 0; k < 10; ++k) {
      const uint8_t drawn = k % 4 < 2 ? 1 : 2;
      const uint8_t shown = screen.colours == 2 ? drawn & 1 : drawn;
      EXPECT_EQ(p.at(left - k, mid), shown) << "ring " << k << " on the left";
      EXPECT_EQ(p.at(right + k, mid), shown) << "ring " << k << " on the right";
    }
  }
}

TEST(Adapters, TheTri256ProgramsNeedAVga) {
  for (const std::string program : {"scroller", "picture"})
    for (const std::string adapter : {"ega", "cga", "herc", "none"}) {
      SCOPED_TRACE(program + " on " + adapter);
      const testkit::ScreenshotRun r = run_on(program, adapter);
      EXPECT_EQ(r.run.exit_code, 1);
      EXPECT_EQ(r.run.err, testkit::kNoGraphicsLine);
      EXPECT_EQ(r.png.width, 0) << "no screenshot without graphics";
    }
}

}  // namespace
