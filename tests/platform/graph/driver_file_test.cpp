/*
 * Runs driver file texts through parse_driver_file and directory names through join_dos_path, with
 * no machine or graphics started. One text shows what is tolerated, a table of broken ones must
 * each give an empty result, and a last one sits exactly on the size limit. The second argument is
 * the driver wanted, and the name in the file has to match it apart from case.
 */
#include "platform/graph/driver_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/graph/file_lookup.h"

namespace {

using platform::graph::detail::join_dos_path;
using platform::graph::detail::parse_driver_file;
using platform::vga::ModeId;

TEST(DriverFile, ReadsNameAndModesWhateverTheLineEndsCommentsAndBlanks) {
  // The last line has no line end, and "vga" answers to "VGA"; the name comes back as the file
  // spells it.
  const auto file = parse_driver_file(
      "vgademo graphics driver 1\r\n# two modes\r\n\r\n  driver\tvga \r\nmode 2 640x480x16\r\n"
      "mode 0 640x200x16",
      "VGA");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->name, "vga");
  ASSERT_EQ(file->modes.size(), 2u);
  // find goes by the number written in the file, not by position: 2 is listed first, and 1, which
  // is not listed, gives null.
  ASSERT_NE(file->find(2), nullptr);
  EXPECT_EQ(file->find(2)->id, ModeId::vga_640x480x16);
  ASSERT_NE(file->find(0), nullptr);
  EXPECT_EQ(file->find(0)->id, ModeId::ega_640x200x16);
  EXPECT_EQ(file->find(1), nullptr);
}

struct Malformed {
  const char* name;
  // A std::string, since one case holds a NUL byte, where a C string would end early.
  std::string text;
};

void PrintTo(const Malformed& c, std::ostream* os) {
  *os << c.name;
}

class DriverFileMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(DriverFileMalformed, IsRefused) {
  EXPECT_FALSE(parse_driver_file(GetParam().text, "TRI256").has_value());
}

const std::string kMagic = "vgademo graphics driver 1\n";

// SameModeTwice repeats number 1 with another geometry that is valid by itself, so the repeated
// number is what gets it refused. Oversized adds only a long comment line to a valid file, taking
// it to 59 + 4096 + 1 = 4156 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverFileMalformed,
    testing::Values(
        Malformed{"Empty", ""}, Malformed{"MagicOnly", kMagic},
        Malformed{"WrongMagic", "vgademo graphics driver 2\ndriver TRI256\nmode 1 320x200x256\n"},
        Malformed{"MagicNotFirst", "\n" + kMagic + "driver TRI256\nmode 1 320x200x256\n"},
        Malformed{"NoModes", kMagic + "driver TRI256\n"},
        Malformed{"NoName", kMagic + "mode 1 320x200x256\n"},
        Malformed{"AnotherDriversFile", kMagic + "driver VGA\nmode 1 320x200x256\n"},
        Malformed{"NamedTwice", kMagic + "driver TRI256\ndriver TRI256\nmode 1 320x200x256\n"},
        Malformed{"UnknownEntry", kMagic + "driver TRI256\nmode 1 320x200x256\nspeed 2\n"},
        Malformed{"ModeWithoutGeometry", kMagic + "driver TRI256\nmode 1\n"},
        Malformed{"ExtraWord", kMagic + "driver TRI256\nmode 1 320x200x256 fast\n"},
        Malformed{"NoAdapterHasIt", kMagic + "driver TRI256\nmode 1 320x200x16\n"},
        Malformed{"GeometryCut", kMagic + "driver TRI256\nmode 1 320x200\n"},
        Malformed{"GeometryTrailing", kMagic + "driver TRI256\nmode 1 320x200x256x\n"},
        Malformed{"NegativeMode", kMagic + "driver TRI256\nmode -1 320x200x256\n"},
        Malformed{"ModeTooLarge", kMagic + "driver TRI256\nmode 40000 320x200x256\n"},
        Malformed{"SameModeTwice",
                  kMagic + "driver TRI256\nmode 1 320x200x256\nmode 1 640x480x16\n"},
        Malformed{"NulInside",
                  kMagic + "driver TRI256\nmode 1 320x200x256\n" + std::string(1, '\0')},
        Malformed{"Oversized",
                  kMagic + "driver TRI256\nmode 1 320x200x256\n" + std::string(4096, '#') + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriverFile, LongestAcceptedFileIsFourKilobytes) {
  const std::string body = kMagic + "driver TRI256\nmode 1 320x200x256\n#";
  // The body is 60 bytes, so 4036 more '#' lengthen its closing comment to reach 4096.
  const std::string text = body + std::string(4096 - body.size(), '#');
  ASSERT_EQ(text.size(), 4096u);
  EXPECT_TRUE(parse_driver_file(text, "TRI256").has_value());
}

struct Join {
  const char* dir;
  const char* joined;
};

// The quotes keep the empty directory visible in a failure message.
void PrintTo(const Join& c, std::ostream* os) {
  *os << '"' << c.dir << '"';
}

class DriverPathJoin : public testing::TestWithParam<Join> {};

TEST_P(DriverPathJoin, PutsABackslashBetweenOnlyWhenNeeded) {
  EXPECT_EQ(join_dos_path(GetParam().dir, "TRI256.BGI"), GetParam().joined);
}

// An empty directory, a final colon and a final backslash take no separator. A final slash does
// not count as one, so "zq/" still gets a backslash.
INSTANTIATE_TEST_SUITE_P(Cases, DriverPathJoin,
                         testing::Values(Join{"", "TRI256.BGI"}, Join{"c:", "c:TRI256.BGI"},
                                         Join{"c:\\", "c:\\TRI256.BGI"},
                                         Join{"c:\\zq\\bgi", "c:\\zq\\bgi\\TRI256.BGI"},
                                         Join{"c:\\zq\\bgi\\", "c:\\zq\\bgi\\TRI256.BGI"},
                                         Join{"zq", "zq\\TRI256.BGI"},
                                         Join{"zq/", "zq/\\TRI256.BGI"}));

}  // namespace
