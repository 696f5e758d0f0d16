#include "tests/platform/dos/dos_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::dos::resolve_path;

class DriveC : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    drive_.write("zq/bgi/TRI256.BGI", "driver");
    drive_.write("#MyDemo/yot.bmp", "picture");
    drive_.write("Top.txt", "top");
    drive_.write("plain", "a file where a directory might be");
  }
};

struct PathCase {
  const char* dos;
  const char* host;  // relative to drive C:, "" for its root; nullptr when it fails
  uint8_t error;
};

TEST_F(DriveC, MapsDosPathsOntoTheDrive) {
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
      {"C:\\", "", 0},
      {"c:", "", 0},
      {"zq\\bgi\\", "zq/bgi", 0},
      {"zq\\bgi\\NOPE.BGI", nullptr, platform::dos::kFileNotFound},
      {"nope.txt", nullptr, platform::dos::kFileNotFound},
      {"", nullptr, platform::dos::kFileNotFound},
      {"zq\\nope\\TRI256.BGI", nullptr, platform::dos::kPathNotFound},
      {"plain\\x", nullptr, platform::dos::kPathNotFound},
      {"top.txt\\", "Top.txt", 0},
      {"A:\\top.txt", nullptr, platform::dos::kPathNotFound},
      {"d:top.txt", nullptr, platform::dos::kPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    const auto r = resolve_path(c.dos);
    EXPECT_EQ(r.error, c.error);
    if (c.host) {
      ASSERT_TRUE(r.host.has_value());
      EXPECT_EQ(fs::weakly_canonical(*r.host), fs::weakly_canonical(drive_.path() / c.host));
    } else {
      EXPECT_FALSE(r.host.has_value());
    }
  }
}

TEST_F(DriveC, PrefersTheExactNameThenTheFirstInSortedOrder) {
  drive_.write("dup/Name.TXT", "mixed");
  drive_.write("dup/NAME.TXT", "upper");
  drive_.write("dup/name.txt", "lower");
  const std::pair<const char*, const char*> cases[] = {
      {"dup\\name.txt", "name.txt"},
      {"dup\\Name.TXT", "Name.TXT"},
      {"dup\\NAME.TXT", "NAME.TXT"},
      {"dup\\nAmE.tXt", "NAME.TXT"},  // 'N' sorts before 'n'
  };
  for (const auto& [dos, host] : cases) {
    SCOPED_TRACE(dos);
    const auto r = resolve_path(dos);
    ASSERT_TRUE(r.host.has_value());
    EXPECT_EQ(r.host->filename(), host);
  }
}

TEST_F(DriveC, ANulInANameFindsNothing) {
  using namespace std::string_view_literals;
  EXPECT_EQ(resolve_path("top.txt\0zz"sv).error, platform::dos::kFileNotFound);
  EXPECT_EQ(resolve_path("zq\0\\bgi\\TRI256.BGI"sv).error, platform::dos::kPathNotFound);
}

TEST_F(DriveC, ADriveDirectoryThatIsGoneHasNoPaths) {
  power_on(testkit::headless_settings(drive_.path() / "gone"));
  EXPECT_EQ(resolve_path("top.txt").error, platform::dos::kPathNotFound);
  EXPECT_EQ(resolve_path("c:\\").error, platform::dos::kPathNotFound);
}

}  // namespace
