// The soak: each program run 50 times side by side, headless at a fixed time of day,
// gives 50 identical screenshots; and one run of each under valgrind shows no leak and
// no invalid access. Under the CTest label soak.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// The parameter is a program's name: the soak launches it as it stands, the valgrind test joins it
// to the build's bin directory.
class Soak : public testing::TestWithParam<std::string> {};

TEST_P(Soak, FiftyRunsSideBySideGiveOneScreen) {
  constexpr int kRuns = 50;
  // Declared before the children, so it is destroyed after them, also when an ASSERT leaves the
  // test early.
  testkit::TempDir dir;
  std::vector<std::unique_ptr<testkit::RunningProgram>> children;
  // All the children are created before the first finish(), so the runs can overlap; each has its
  // own file, run 7 writing 7.png.
  for (int i = 0; i < kRuns; ++i)
    children.push_back(std::make_unique<testkit::RunningProgram>(testkit::Launch{
        .program = GetParam(),
        .env = {{"VGADEMO_SPEED", "max"},
                {"VGADEMO_TIME", "21:43:05.17"},
                {"VGADEMO_SCREENSHOT", (dir.path() / (std::to_string(i) + ".png")).string()}}}));
  std::string first;
  for (int i = 0; i < kRuns; ++i) {
    const testkit::RunResult o = children[static_cast<size_t>(i)]->finish(std::chrono::seconds(60));
    ASSERT_FALSE(o.timed_out) << "run " << i;
    ASSERT_EQ(o.exit_code, 0) << "run " << i << ": " << o.err;
    const std::string shot = testkit::read_file(dir.path() / (std::to_string(i) + ".png"));
    // Without a floor on the size, fifty empty files would pass as identical.
    ASSERT_GT(shot.size(), 100u) << "run " << i;
    // Run 0 is the reference for the other 49; comparing inside EXPECT_TRUE keeps raw PNG bytes
    // out of the failure message.
    if (i == 0)
      first = shot;
    else
      EXPECT_TRUE(shot == first) << "run " << i << " showed another screen";
  }
}

TEST_P(Soak, ValgrindFindsNoLeakAndNoInvalidAccess) {
#if VGADEMO_SANITIZED
  GTEST_SKIP() << "a sanitizer build: the sanitizers watch instead of valgrind";
#else
  const testkit::RunResult which =
      testkit::run_program({.program = "/bin/sh", .args = {"-c", "command -v valgrind"}});
  if (which.exit_code != 0) GTEST_SKIP() << "valgrind is not installed";
  // The shell's output ends in a newline, which would otherwise become part of the program path
  // below.
  std::string valgrind = which.out;
  while (!valgrind.empty() && valgrind.back() == '\n') valgrind.pop_back();
  testkit::TempDir dir;
  // Status 99 marks valgrind's own findings; only definite and indirect leaks count as errors, so
  // still-reachable blocks do not fail the test.
  const testkit::RunResult o = testkit::run_program(
      {.program = valgrind,
       .env = {{"VGADEMO_SPEED", "max"},
               {"VGADEMO_TIME", "21:43:05.17"},
               {"VGADEMO_SCREENSHOT", (dir.path() / "shot.png").string()}},
       .args = {"--error-exitcode=99", "--leak-check=full",
                "--errors-for-leak-kinds=definite,indirect", "--show-leak-kinds=definite,indirect",
                (testkit::bin_dir() / GetParam()).string()}},
      std::chrono::seconds(120));
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  // Valgrind's summary goes to standard error; requiring it proves that the check ran to its end.
  EXPECT_NE(o.err.find("ERROR SUMMARY: 0 errors"), std::string::npos) << o.err;
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, Soak,
                         testing::ValuesIn(kit::programs()));

}  // namespace
