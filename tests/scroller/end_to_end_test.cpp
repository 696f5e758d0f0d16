// The built program, run headless on a drive C: of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/scroller/scroller_fixture.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string BundledFont() {
  return Slurp(testkit::bundled_disk() / "Chars.bin");
}

struct Drive {
  explicit Drive(bool driver = true) {
    if (driver) dir.copy_from_disk("zq/bgi/TRI256.BGI");
  }
  testkit::RunResult Run() const {
    return testkit::run_program("scroller", {{"VGADEMO_DRIVE_C", dir.path().string()},
                                             {"VGADEMO_SCREENSHOT", Shot().string()}});
  }
  fs::path Shot() const { return dir.path() / "shot.png"; }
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
  const testkit::RunResult r = drive.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  const std::string shot = Slurp(drive.Shot());
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(shot == Slurp(SCROLLER_GOLDEN_SCREEN))
      << "the final picture differs from " << SCROLLER_GOLDEN_SCREEN;
  // What it shows: the copy strip at 183 and the moving strip at WaveTable[10] = 119,
  // grey text, nothing else lit.
  const testkit::Png png = testkit::read_png(drive.Shot());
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
  drive.dir.write("Chars.bin", BundledFont() + std::string(100, '\xFF'));
  const testkit::RunResult r = drive.Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Slurp(drive.Shot()), Slurp(SCROLLER_GOLDEN_SCREEN));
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
  const testkit::RunResult r = drive.Run();
  EXPECT_EQ(r.exit_code, f.exit_code);
  EXPECT_EQ(r.err, f.err);
  EXPECT_EQ(r.out, "");
  if (f.driver) {
    // Graphics were on and stay on: the picture at exit is the cleared 256-colour screen.
    const testkit::Png png = testkit::read_png(drive.Shot());
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    EXPECT_EQ(png.indices, std::vector<uint8_t>(320 * 200, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scroller, ScrollerFails,
    testing::Values(
        Failure{"NoFont", true, std::nullopt, 2, "Runtime error 002 at LoadFont.\n"},
        Failure{"ShortFont", true, std::string(3071, '\x55'), 100,
                "Runtime error 100 at LoadFont.\n"},
        Failure{"EmptyFont", true, std::string(), 100, "Runtime error 100 at LoadFont.\n"},
        Failure{"NoDriver", false, std::string(3072, '\0'), 1, testkit::kNoGraphicsLine}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

}  // namespace
