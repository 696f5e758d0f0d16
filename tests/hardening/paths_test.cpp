// DOS paths that try to leave drive C: (climbs, host paths, other drives, mixed
// separators, overlong names, links that lead off the drive) land on the drive or fail
// with a DOS code; opening them never reaches a file outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

class PathsOffTheDrive : public testing::Test {
 protected:
  void SetUp() override {
    drive_ = root_.path() / "drive";
    root_.write("drive/Top.txt", "top");
    root_.write("drive/zq/bgi/TRI256.BGI", "driver");
    root_.write("outside/secret.txt", "not on the drive");
    root_.write("drive/etc/passwd", "the drive's own");
    root_.write("drivex/secret.txt", "beside the drive, its name longer by a letter");
    fs::create_symlink("zq/bgi/TRI256.BGI", drive_ / "inlink");
    fs::create_symlink("inlink", drive_ / "hop");
    fs::create_symlink(drive_ / "zq", drive_ / "absin");
    fs::create_symlink("zq", drive_ / "indir");
    fs::create_symlink(root_.path() / "outside/secret.txt", drive_ / "outlink");
    fs::create_symlink("../outside", drive_ / "outdir");
    fs::create_symlink("../drivex/secret.txt", drive_ / "sibling");
    fs::create_symlink("..", drive_ / "up");
    fs::create_symlink("/", drive_ / "rootlink");
    fs::create_symlink("/dev/zero", drive_ / "zero");
    fs::create_symlink("nothing", drive_ / "ghost");
    fs::create_symlink(root_.path() / "outside/nothing", drive_ / "ghostout");
    ASSERT_EQ(::mkfifo((drive_ / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", drive_ / "topipe");
    fs::create_symlink("outdir/nothing", drive_ / "ghostvia");
    fs::create_symlink("loop", drive_ / "loop");
    fs::create_symlink("../Top.txt", drive_ / "zq/back");
    fs::create_symlink("../../drive/Top.txt", drive_ / "zq/outandback");
    platform::reset(testkit::headless_settings(drive_));
  }

  testkit::TempDir root_;
  fs::path drive_;
  testkit::CapturedConsole console_;
};

struct PathCase {
  std::string dos;
  const char* host;  // where it lands, relative to the drive; nullptr when it fails
  uint8_t error;     // of opening it
};

TEST_F(PathsOffTheDrive, LandOnTheDriveOrFail) {
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "..\\";
    return s;
  }();
  const std::string many_dirs = [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "a\\";
    return s + "Top.txt";
  }();
  const PathCase cases[] = {
      // Climbs stop at the root.
      {"..\\..\\..\\..\\etc\\passwd", "etc/passwd", 0},
      {"c:\\zq\\..\\..\\..\\Top.txt", "Top.txt", 0},
      {deep + "Top.txt", "Top.txt", 0},
      {"../../outside/secret.txt", nullptr, 3},
      // Host paths are paths on the drive.
      {"/etc/passwd", "etc/passwd", 0},
      {"\\\\host\\share\\Top.txt", nullptr, 3},
      {root_.path().string() + "/outside/secret.txt", nullptr, 3},
      // Only C: is there.
      {"d:\\Top.txt", nullptr, 3},
      {"A:top.txt", nullptr, 3},
      {"1:Top.txt", nullptr, 3},
      {"::Top.txt", nullptr, 3},
      {"c:c:Top.txt", nullptr, 2},
      // Mixed separators.
      {"C:/zq\\bgi/..\\BGI//tri256.bgi", "zq/bgi/TRI256.BGI", 0},
      {"\\/\\top.TXT", "Top.txt", 0},
      // Overlong names and paths.
      {std::string(300, 'n'), nullptr, 2},
      {std::string(5000, 'n') + "\\Top.txt", nullptr, 3},
      {many_dirs, nullptr, 3},
      // Links that stay on the drive are followed, ".." is settled before them.
      {"inlink", "zq/bgi/TRI256.BGI", 0},
      {"hop", "zq/bgi/TRI256.BGI", 0},
      {"indir\\bgi\\TRI256.BGI", "zq/bgi/TRI256.BGI", 0},
      {"zq\\back", "Top.txt", 0},
      {"indir\\..\\Top.txt", "Top.txt", 0},
      {"ghost", nullptr, 2},
      // Links that leave it, or loop, are refused.
      {"outlink", nullptr, 5},
      {"outdir\\secret.txt", nullptr, 5},
      {"OUTDIR", nullptr, 5},
      {"sibling", nullptr, 5},
      {"up\\outside\\secret.txt", nullptr, 5},
      {"rootlink\\etc\\passwd", nullptr, 5},
      {"zero", nullptr, 5},
      {"ghostout", nullptr, 5},
      {"loop", nullptr, 5},
      // Out and back onto the drive is out: a step above the root, or the host's root.
      {"zq\\outandback", nullptr, 5},
      {"absin\\bgi\\tri256.bgi", nullptr, 5},
      // A FIFO anywhere on the path, never waited on.
      {"pipe", nullptr, 5},
      {"pipe\\Top.txt", nullptr, 5},
      {"topipe\\Top.txt", nullptr, 5},
      // A link to nothing, by way of a link off the drive.
      {"ghostvia", nullptr, 5},
  };
  testkit::for_each_drive_walk([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.dos.substr(0, 80));
      const dos::Opened r = dos::open_on_drive(c.dos);
      EXPECT_EQ(r.error, c.error);
      if (c.host)
        EXPECT_TRUE(r.value && testkit::is_open_on(r.value.get(), drive_ / c.host));
      else
        EXPECT_FALSE(r.value);
      dos::File f;
      dos::Assign(f, c.dos);
      int code = 0;
      try {
        dos::Reset(f, 1);
        dos::Close(f);
      } catch (const platform::core::ProgramExit& e) {
        code = e.code;
      }
      EXPECT_EQ(code, c.error);
    }
  });
}

}  // namespace
