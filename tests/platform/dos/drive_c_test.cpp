/*
 * Checks how DOS path names are matched to files in a host directory standing for drive C:. The
 * fixture writes a few files in mixed case, and each test opens DOS names through open_on_drive,
 * then compares either the opened file or the error code. Matching ignores case, takes both kinds
 * of slash and never climbs above the drive's root.
 */
#include "tests/platform/dos/dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::open_on_drive;

class DriveC : public DosTest {
 protected:
  void SetUp() override {
    // The base set-up powers the PC on with this temporary directory as the drive.
    DosTest::SetUp();
    drive_.write("zq/bgi/TRI256.BGI", "driver");
    drive_.write("#MyDemo/yot.bmp", "picture");
    drive_.write("Top.txt", "top");
    drive_.write("plain", "a file where a directory might be");
  }
};

struct PathCase {
  const char* dos;
  const char* host;  // relative to drive C:; nullptr when it fails
  uint8_t error;
};

TEST_F(DriveC, MapsDosPathsOntoTheDrive) {
  // Dots are resolved on the text alone: nowhere\..\top.txt opens although nowhere does not exist,
  // and extra .. steps stay at the root. A missing last name is file not found. A missing
  // directory on the way, a plain file in its place, or another drive letter is path not found.
  const PathCase cases[] = {
      {"\\zq\\bgi\\TRI256.BGI", "zq/bgi/TRI256.BGI", 0},
      {"c:\\#mydemo\\YOT.BMP", "#MyDemo/yot.bmp", 0},
      {"C:/zq/BGI/tri256.bgi", "zq/bgi/TRI256.BGI", 0},
      {"c:top.TXT", "Top.txt", 0},
      {"top.txt", "Top.txt", 0},
      {"zq\\.\\bgi\\\\tri256.bgi", "zq/bgi/TRI256.BGI", 0},
      {"..\\..\\top.txt", "Top.txt", 0},
      {"zq\\bgi\\..\\..\\..\\Top.txt", "Top.txt", 0},
      {"nowhere\\..\\top.txt", "Top.txt", 0},
      {"top.txt\\", "Top.txt", 0},
      // Directories are found, and refused: only files open.
      {"C:\\", nullptr, platform::dos::kAccessDenied},
      {"c:", nullptr, platform::dos::kAccessDenied},
      {"zq\\bgi\\", nullptr, platform::dos::kAccessDenied},
      {"zq\\bgi\\NOPE.BGI", nullptr, platform::dos::kFileNotFound},
      {"nope.txt", nullptr, platform::dos::kFileNotFound},
      {"", nullptr, platform::dos::kFileNotFound},
      {"zq\\nope\\TRI256.BGI", nullptr, platform::dos::kPathNotFound},
      {"plain\\x", nullptr, platform::dos::kPathNotFound},
      {"A:\\top.txt", nullptr, platform::dos::kPathNotFound},
      {"d:top.txt", nullptr, platform::dos::kPathNotFound},
  };
  testkit::for_each_drive_walk([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.dos);
      const auto r = open_on_drive(c.dos);
      EXPECT_EQ(r.error, c.error);
      // The left side guards the right: a failed open has no file to compare.
      if (c.host)
        EXPECT_TRUE(r.value && testkit::is_open_on(r.value.get(), drive_.path() / c.host));
      else
        EXPECT_FALSE(r.value);
    }
  });
}

// The three names differ only in case, so the test needs a host file system that keeps them apart.
TEST_F(DriveC, PrefersTheExactNameThenTheFirstInSortedOrder) {
  drive_.write("dup/Name.TXT", "mixed");
  drive_.write("dup/NAME.TXT", "upper");
  drive_.write("dup/name.txt", "lower");
  // Three of the names match exactly and must win even when they are not first in order. The last
  // matches none, and NAME.TXT sorts ahead of Name.TXT because A comes before a.
  const std::pair<const char*, const char*> cases[] = {
      {"dup\\name.txt", "name.txt"},
      {"dup\\Name.TXT", "Name.TXT"},
      {"dup\\NAME.TXT", "NAME.TXT"},
      {"dup\\nAmE.tXt", "NAME.TXT"},  // 'N' sorts before 'n'
  };
  testkit::for_each_drive_walk([&] {
    for (const auto& [dos, host] : cases) {
      SCOPED_TRACE(dos);
      const auto r = open_on_drive(dos);
      EXPECT_TRUE(r.value && testkit::is_open_on(r.value.get(), drive_.path() / "dup" / host));
    }
  });
}

TEST_F(DriveC, ANulInANameFindsNothing) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the bytes after the NUL. Cut at the NUL, the name would be top.txt, which
  // exists, and the open would wrongly succeed.
  EXPECT_EQ(open_on_drive("top.txt\0zz"sv).error, platform::dos::kFileNotFound);
  EXPECT_EQ(open_on_drive("zq\0\\bgi\\TRI256.BGI"sv).error, platform::dos::kPathNotFound);
}

TEST_F(DriveC, ADriveDirectoryThatIsGoneHasNoPaths) {
  // Powers on again with a directory that was never made. Even the root is then path not found,
  // where an existing root gives access denied.
  power_on(testkit::headless_settings(drive_.path() / "gone"));
  EXPECT_EQ(open_on_drive("top.txt").error, platform::dos::kPathNotFound);
  EXPECT_EQ(open_on_drive("c:\\").error, platform::dos::kPathNotFound);
}

}  // namespace
