/*
 * Runs the picture program on a drive folder made for each test, then compares its exit code, its
 * output and the screenshot with what that drive should give. run_picture names the folder in the
 * environment and returns the run and the screenshot together. The good files vary in length and
 * headers but must all show the same picture; the failures each lack something, be it file,
 * folder, driver, bytes or heap, and must end with an exact report. Throughout, a picture file is
 * 54 bytes of headers, 256 colours of 4 bytes, and from byte 1078 on 64000 pixels, 65078 bytes in
 * all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/picture/picture_fixture.h"
#include "tests/testkit/testkit.h"
#include "tools/picture/landscape.h"

namespace {

namespace fs = std::filesystem;

// A 6-bit DAC value as the screenshot holds it.
uint8_t expand(uint8_t v) {
  // The two highest bits are repeated at the bottom, so that the range reaches both ends: 0 stays
  // 0, 63 becomes 255, and 50 becomes 200 + 3 = 203.
  return uint8_t((v << 2) | (v >> 4));
}

testkit::ScreenshotRun run_picture(const testkit::TempDir& drive,
                                   std::map<std::string, std::string> env = {}) {
  // Set last, so it replaces any drive the caller put in env.
  env["VGADEMO_DRIVE_C"] = drive.path().string();
  return testkit::run_with_screenshot("picture", env);
}

// The screenshot shows the file's pixels, bottom row first in the file, and its colours
// with the two low bits dropped.
void expect_shows_picture(const testkit::ScreenshotRun& r, const std::string& file) {
  ASSERT_TRUE(r.file) << "no screenshot";
  const testkit::Png& png = r.png;
  ASSERT_EQ(png.width, 320);
  ASSERT_EQ(png.height, 200);
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    // A colour is stored as blue, green, red and a spare byte, so red is at offset 2. Dividing by
    // 4 drops the two low bits: a stored 203 becomes 50, which expand turns back into 203, while
    // 200 also ends as 203.
    const auto at = [&](int offset) { return uint8_t(file[54 + 4 * i + offset]); };
    const std::array<uint8_t, 3> want{expand(at(2) / 4), expand(at(1) / 4), expand(at(0) / 4)};
    EXPECT_EQ(png.palette[i], want) << "colour " << i;
  }
  // Counts every wrong pixel but reports only the first five, so a wholly wrong screen does not
  // flood the log. Screen row 199 starts at byte 1078 of the file, row 0 at 1078 + 199 * 320 =
  // 64758.
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (png.at(x, y) != uint8_t(file[1078 + (199 - y) * 320 + x]) && wrong++ < 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
  EXPECT_EQ(wrong, 0);
}

struct GoodFile {
  std::string name;
  std::string bytes;
};

// GoogleTest finds this by its name and argument type; with it a failing case prints its name, not
// the bytes of a whole picture file.
void PrintTo(const GoodFile& c, std::ostream* os) {
  *os << c.name;
}

class PictureShows : public testing::TestWithParam<GoodFile> {};

TEST_P(PictureShows, FinalScreenIsThePicture) {
  picture_test::Drive drive;
  drive.write_picture(GetParam().bytes);
  const testkit::ScreenshotRun r = run_picture(drive.dir);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.run.out, "");
  // Compared with the plain file, not with the bytes written: extra bytes at the end and other
  // headers must change nothing on the screen.
  expect_shows_picture(r, picture_test::picture_file());

  // The corners, and a zero pixel that was never drawn yet shows colour 0.
  const testkit::Png& png = r.png;
  // Fixed numbers that do not depend on the row arithmetic in expect_shows_picture. The first
  // pixel in the file belongs at the bottom left, the last one, at byte 65077, at the top right.
  EXPECT_EQ(png.at(0, 199), 11);
  EXPECT_EQ(png.at(319, 199), 22);
  EXPECT_EQ(png.at(319, 0), 33);
  EXPECT_EQ(png.at(0, 0), 0);
  EXPECT_EQ(png.palette[0], (std::array<uint8_t, 3>{expand(50), expand(25), expand(2)}));
}

std::string other_headers() {
  // "XY", a 640 x -480, 24-bit, compressed picture whose pixels would lie at byte 54.
  std::string h = "XY";
  h += std::string(8, '\x7F');
  h += std::string("\x36\x00\x00\x00", 4);
  // The lengths are given because the literals hold zero bytes, at which a plain C string would
  // end. Numbers are stored low byte first: 80 02 00 00 is 640, and 20 FE FF FF is -480.
  h += std::string("\x28\x00\x00\x00\x80\x02\x00\x00\x20\xFE\xFF\xFF\x01\x00\x18\x00\x01\x00", 18);
  // Fills the rest of the headers up to byte 54, where the colours begin.
  h.resize(54, '\x55');
  return h;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureShows,
    testing::Values(GoodFile{"Exact", picture_test::picture_file()},
                    GoodFile{"Longer", picture_test::picture_file() + std::string(700, '\x09')},
                    GoodFile{"HeadersDescribeAnotherPicture",
                             picture_test::picture_file(other_headers())}),
    [](const testing::TestParamInfo<GoodFile>& info) { return info.param.name; });

TEST(BundledPicture, IsTheGeneratorsOutputAndShowsAsItIs) {
  const std::string bundled = testkit::read_file(testkit::bundled_disk() / "#mydemo" / "yot.bmp");
  // Must hold before the comparison below, which reads the file up to its last byte.
  ASSERT_EQ(bundled.size(), 65078u);
  // Compared inside EXPECT_TRUE so that a difference prints the advice below and not two whole
  // files.
  EXPECT_TRUE(bundled == tools::picture::landscape_bmp())
      << "disk/#mydemo/yot.bmp is stale: regenerate it with make_picture";
  picture_test::Drive drive;
  drive.dir.copy_from_disk("#mydemo");
  const testkit::ScreenshotRun r = run_picture(drive.dir);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  expect_shows_picture(r, bundled);
}

enum class Shot { none, black };

struct Failure {
  std::string name;
  std::string file;  // "" for no picture file in c:\#mydemo
  bool directory;    // whether c:\#mydemo is there
  std::string heap;  // VGADEMO_HEAP, "" for the default
  bool driver;
  int code;
  std::string err;
  Shot shot;  // graphics never on (none), or left on with nothing shown (black)
};

// As for GoodFile, this keeps the file's bytes out of the messages.
void PrintTo(const Failure& c, std::ostream* os) {
  *os << c.name;
}

class PictureFails : public testing::TestWithParam<Failure> {};

TEST_P(PictureFails, EndsWithTheReport) {
  const Failure& f = GetParam();
  testkit::TempDir dir;
  if (f.driver) dir.copy_from_disk("zq/bgi/TRI256.BGI");
  // Made apart from the file, so that an empty folder (code 2) and a missing one (code 3) can be
  // told apart.
  if (f.directory) fs::create_directories(dir.path() / "#mydemo");
  if (!f.file.empty()) dir.write("#mydemo/yot.bmp", f.file);
  std::map<std::string, std::string> env;
  // An empty heap leaves the variable unset. Of the sizes in the table, 63999 is one byte short of
  // the 64000 pixels, while 64500 holds them but leaves only 500 bytes for the 1078 before them.
  if (!f.heap.empty()) env["VGADEMO_HEAP"] = f.heap;
  const testkit::ScreenshotRun r = run_picture(dir, env);
  EXPECT_EQ(r.run.exit_code, f.code);
  EXPECT_EQ(r.run.err, f.err);
  if (f.shot == Shot::none) {
    EXPECT_FALSE(r.file) << "a screenshot without graphics";
  } else {
    ASSERT_TRUE(r.file) << "no screenshot";
    const testkit::Png& png = r.png;
    // Black means both that every pixel is 0 and that every colour is black, so a read that fails
    // must leave neither pixels nor colours behind.
    EXPECT_EQ(png.indices, std::vector<uint8_t>(64000, 0));
    for (const auto& c : png.palette) EXPECT_EQ(c, (std::array<uint8_t, 3>{0, 0, 0}));
  }
}

// The cases cut this file at telling places: 1000 bytes end among the colours, 1078 end just
// before the first pixel, and 1078 + 63999 lack only the last one.
const std::string kWhole = picture_test::picture_file();

// The number in each of these reports is also the exit code. The name after it tells where the run
// stopped: a file that cannot be opened or a heap too small at PictureMain, a file too short at
// ReadPicture.
const std::string kMain2 = "Runtime error 002 at PictureMain.\n";
const std::string kMain3 = "Runtime error 003 at PictureMain.\n";
const std::string kMain203 = "Runtime error 203 at PictureMain.\n";
const std::string kRead100 = "Runtime error 100 at ReadPicture.\n";
const std::string kNoGraphics = testkit::kNoGraphicsLine;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Errors, PictureFails,
    testing::Values(
        //      name               file                            dir    heap     driver code err         shot
        Failure{"NoFile",          "",                             true,  "",      true,  2,   kMain2,      Shot::none},
        Failure{"NoDirectory",     "",                             false, "",      true,  3,   kMain3,      Shot::none},
        Failure{"ShortHeader",     kWhole.substr(0, 1000),         true,  "",      true,  100, kRead100,    Shot::black},
        Failure{"HeaderOnly",      kWhole.substr(0, 1078),         true,  "",      true,  100, kRead100,    Shot::black},
        Failure{"OnePixelShort",   kWhole.substr(0, 1078 + 63999), true,  "",      true,  100, kRead100,    Shot::black},
        // The buffers come before the file: a small heap is reported even with no file.
        Failure{"NoRoomForPixels", "",                             false, "63999", true,  203, kMain203,    Shot::none},
        Failure{"NoRoomForHeader", kWhole,                         true,  "64500", true,  203, kMain203,    Shot::none},
        Failure{"NoDriver",        kWhole,                         true,  "",      false, 1,   kNoGraphics, Shot::none}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });
// clang-format on

}  // namespace
