// The built program, run headless on a drive C: of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/scroller/scroller_fixture.h"
#include "tests/testkit/testkit.h"

using namespace scroller;

namespace {

namespace fs = std::filesystem;

std::string golden_screen() {
  return testkit::read_file(SCROLLER_GOLDEN_SCREEN);
}

struct Drive {
  explicit Drive(bool driver = true) {
    if (driver) dir.copy_from_disk("zq/bgi/TRI256.BGI");
  }
  testkit::ScreenshotRun run() const {
    return testkit::run_with_screenshot("scroller", {{"VGADEMO_DRIVE_C", dir.path().string()}});
  }
  testkit::TempDir dir;
};

// The final picture with the bundled font, byte for byte. To regenerate it after a
// deliberate change of the picture, run from the source tree
//   VGADEMO_DISPLAY=headless VGADEMO_SCREENSHOT=$PWD/tests/scroller/final_screen.png
//   build/bin/scroller
// and look at the new picture before committing it.
TEST(ScrollerEndToEnd, FinalPictureIsTheGoldenOne) {
  Drive drive;
  drive.dir.copy_from_disk("Chars.bin");
  const testkit::ScreenshotRun r = drive.run();
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.run.out, "");
  ASSERT_TRUE(r.file && !r.file->empty());
  EXPECT_TRUE(*r.file == golden_screen())
      << "the final picture differs from " << SCROLLER_GOLDEN_SCREEN;
  // What it shows: the copy strip at 183 and the moving strip at WaveTable[10] = 119,
  // grey text, nothing else lit.
  const testkit::Png& png = r.png;
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  EXPECT_EQ(png.palette[17], (std::array<uint8_t, 3>{130, 130, 130}));
  for (int y = 0; y < 200; ++y) {
    const bool lit = (y >= 119 && y < 135) || (y >= 183 && y < 199);
    for (int x = 0; x < 320; x += 7) {
      if (lit)
        ASSERT_NE(png.at(x, y), 0) << x << ", " << y;
      else
        ASSERT_EQ(png.at(x, y), 0) << x << ", " << y;
    }
  }
}

TEST(ScrollerEndToEnd, ALongerFontFileIsReadForItsFirst3072Bytes) {
  Drive drive;
  drive.dir.write("Chars.bin", testkit::read_file(testkit::bundled_disk() / "Chars.bin") +
                                   std::string(100, '\xFF'));
  const testkit::ScreenshotRun r = drive.run();
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.file.value_or(""), golden_screen());
}

struct Failure {
  std::string name;
  bool driver;
  std::optional<std::string> font;
  int exit_code;
  std::string err;
};

void PrintTo(const Failure& f, std::ostream* os) {
  *os << f.name;
}

class ScrollerFails : public testing::TestWithParam<Failure> {};

TEST_P(ScrollerFails, WithTheReportAndItsCode) {
  const Failure& f = GetParam();
  Drive drive(f.driver);
  if (f.font) drive.dir.write("Chars.bin", *f.font);
  const testkit::ScreenshotRun r = drive.run();
  EXPECT_EQ(r.run.exit_code, f.exit_code);
  EXPECT_EQ(r.run.err, f.err);
  EXPECT_EQ(r.run.out, "");
  if (f.driver) {
    // Graphics were on and stay on: the picture at exit is the cleared 256-colour screen.
    ASSERT_TRUE(r.file) << "no screenshot";
    const testkit::Png& png = r.png;
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    EXPECT_EQ(png.indices, std::vector<uint8_t>(320 * 200, 0));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scroller, ScrollerFails,
    testing::Values(
        //      name         driver font                       code err
        Failure{"NoFont",    true,  std::nullopt,              2,   "Runtime error 002 at LoadFont.\n"},
        Failure{"ShortFont", true,  std::string(3071, '\x55'), 100, "Runtime error 100 at LoadFont.\n"},
        Failure{"EmptyFont", true,  std::string(),             100, "Runtime error 100 at LoadFont.\n"},
        Failure{"NoDriver",  false, std::string(3072, '\0'),   1,   testkit::kNoGraphicsLine}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });
// clang-format on

}  // namespace
