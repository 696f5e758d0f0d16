/*
 * Runs the built triangles program as a child process, each time with a temporary folder as drive
 * C:, and checks its exit code, both output streams and, for the full show, its screenshot. The
 * time of day is fixed for the show because its random seed, and so the picture, comes from the
 * clock.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/triangles/triangles_fixture.h"

using namespace triangles;

namespace {

TEST(TrianglesProgram, RunsTheShowAndEndsWithZero) {
  testkit::TempDir drive;
  drive.copy_from_disk("VGA.BGI");
  const auto r = testkit::run_with_screenshot(
      "triangles", {{"VGADEMO_DRIVE_C", drive.path().string()}, {"VGADEMO_TIME", "12:00:00.00"}});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(r.run.err, "");
  EXPECT_EQ(r.run.out, "");
  ASSERT_TRUE(r.file) << "no screenshot";
  const testkit::Png& png = r.png;
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);

  // The picture is the one the main line draws in-process from the same time of day.
  triangles_test::Machine m;
  const auto want_shot = m.drive.path() / "want.png";
  m.settings.screenshot = want_shot;
  ASSERT_EQ(platform::run_with(m.settings, "triangles", [] { TrianglesMain(); }), 0);
  const auto want = testkit::read_png(want_shot);
  EXPECT_TRUE(png.indices == want.indices);
  EXPECT_EQ(png.palette, want.palette);
}

TEST(TrianglesProgram, WithoutGraphicsEndsAtTheProbeWithTheBgiError) {
  struct Row {
    std::string name;
    std::vector<std::string> files;
    std::map<std::string, std::string> env;
  };
  const std::vector<Row> rows = {
      {"no driver file on C:", {}, {}},
      {"no graphics adapter", {"VGA.BGI"}, {{"VGADEMO_ADAPTER", "none"}}},
  };
  // Either lack is enough by itself: the first row has no driver file, the second has the file but
  // no adapter, and both must end with exit code 1 and the same error line.
  for (const auto& row : rows) {
    testkit::TempDir drive;
    for (const auto& f : row.files) drive.copy_from_disk(f);
    auto env = row.env;
    env["VGADEMO_DRIVE_C"] = drive.path().string();
    const auto r = testkit::run_program("triangles", env);
    EXPECT_EQ(r.exit_code, 1) << row.name;
    EXPECT_EQ(r.err, testkit::kNoGraphicsLine) << row.name;
    EXPECT_EQ(r.out, "") << row.name;
  }
}

}  // namespace
