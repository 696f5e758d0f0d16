/*
 * Checks that a whole palette reaches the VGA's colour registers in a single load, and that
 * opening graphics looks for its driver only where BgiPath points. Both tests use a temporary
 * directory as the drive and look at the emulated adapter's state afterwards or during the run.
 * The driver test runs a small program under the platform and judges it by exit code and error
 * output.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"
#include "video/video.h"

namespace {

struct LoadLog : platform::vga::DacListener {
  std::vector<std::pair<int, int>> loads;
  void after_dac_load(int first, int count) override { loads.emplace_back(first, count); }
};

TEST(SetDacBlock, FirstZeroLoadsRegisterKFromEntryKInOneCall) {
  testkit::TempDir drive;
  platform::reset(testkit::headless_settings(drive.path()));
  // The values stay within 0..63, the six bits a VGA DAC channel holds. Entries 64 apart share red
  // and green and differ in blue: entry 0 is (0, 3, 63), entry 64 is (0, 3, 47).
  Palette palette;
  // Every register and every channel different, so a shift or a swap shows.
  for (int k = 0; k < 256; ++k)
    palette[k] = RgbTriple{uint8_t(k % 64), uint8_t((k * 7 + 3) % 64), uint8_t((255 - k) / 4)};
  LoadLog log;
  // Added after the reset, so the log holds only SetDacBlock's loads, and removed before the log
  // goes out of scope, as the adapter is handed a bare pointer to it.
  platform::vga::adapter().add_dac_listener(&log);
  SetDacBlock(0, palette);
  platform::vga::adapter().remove_dac_listener(&log);

  EXPECT_EQ(log.loads, (std::vector<std::pair<int, int>>{{0, 256}}));
  const auto& dac = platform::vga::adapter().dac();
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(dac[k].red, palette[k].Red) << "register " << k;
    EXPECT_EQ(dac[k].green, palette[k].Green) << "register " << k;
    EXPECT_EQ(dac[k].blue, palette[k].Blue) << "register " << k;
  }
}

std::string bundled_file(const std::string& relative) {
  // Binary mode keeps the driver's bytes unchanged. A file that cannot be opened yields an empty
  // string, not an error.
  std::ifstream in(testkit::bundled_disk() / relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct StartCase {
  std::string name;
  std::string driver_at;  // where on drive C: TRI256.BGI lies
  std::string bgi_path;   // what the program sets; "" is the unit's own start value
  bool starts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in StartCase's namespace.
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenGraphicsTable : public testing::TestWithParam<StartCase> {};

TEST_P(OpenGraphicsTable, LooksForTheDriverInBgiPath) {
  const StartCase& c = GetParam();
  testkit::TempDir drive;
  drive.write(c.driver_at, bundled_file("zq/bgi/TRI256.BGI"));
  testkit::CapturedConsole console;
  const int code = platform::run_with(testkit::headless_settings(drive.path()), "video", [&] {
    // A leftover path, so the check below proves that the start-up code clears it.
    BgiPath = "c:\\somewhere\\else";
    VideoSupportStartUp();
    EXPECT_TRUE(BgiPath.empty());
    if (!c.bgi_path.empty()) BgiPath = c.bgi_path;
    // Where no driver is found the run has to end in here: if the call returned, the graphics
    // checks below would fail.
    OpenGraphics(1);
    const auto& a = platform::vga::adapter();
    EXPECT_TRUE(a.graphics());
    EXPECT_EQ(a.width(), 320);
    EXPECT_EQ(a.height(), 200);
    EXPECT_EQ(a.mode().colours, 256);
    CloseGraphics();
    EXPECT_FALSE(a.graphics());
  });
  if (c.starts) {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(console.err(), "");
  } else {
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console.err(), testkit::kNoGraphicsLine);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, OpenGraphicsTable,
    testing::Values(StartCase{"EmptyPathIsTheCurrentDirectory", "TRI256.BGI", "", true},
                    StartCase{"ProgramsPath", "zq/bgi/TRI256.BGI", "c:\\zq\\bgi", true},
                    StartCase{"EmptyPathDoesNotSearchFurther", "zq/bgi/TRI256.BGI", "", false}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

}  // namespace
