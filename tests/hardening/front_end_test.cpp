// The front end and the program binaries start only what was installed and take only the
// drive an install or the build tree gives them; the front end keeps its promises on
// signals, pipes and values as the programs do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using hardening::names_in;

constexpr std::chrono::seconds kDeadline{60};

bool one_line(const std::string& err) {
  return !err.empty() && err.find('\n') == err.size() - 1;
}

// Without /proc (a tmpfs over it, in a mount namespace of its own) the front end cannot
// know where it lies, and guesses nothing from the current directory.
TEST(FrontEnd, WithoutProcFindsNoProgramAndSaysSo) {
  if (::geteuid() != 0 || !fs::exists("/usr/bin/unshare")) GTEST_SKIP() << "needs root and unshare";
  // A sanitizer's run-time reads even its options from /proc, and its leak check dies
  // without it.
  if (VGADEMO_SANITIZED) GTEST_SKIP() << "a sanitizer build cannot run without /proc";
  testkit::TempDir dir;
  // What a guess relative to the current directory would have run.
  fs::create_directories(dir.path() / "cwd");
  fs::create_directories(dir.path() / "libexec/vgademo");
  dir.write("libexec/vgademo/dots", "#!/bin/sh\ntouch \"$0.ran\"\n");
  ::chmod((dir.path() / "libexec/vgademo/dots").c_str(), 0755);
  const testkit::RunResult o = testkit::run_program(
      {.program = "/usr/bin/unshare",
       .args = {"-m", "--propagation", "private", "/bin/sh", "-c",
                "mount -t tmpfs none /proc && exec \"$0\" dots --headless",
                (testkit::bin_dir() / "vgademo").string()},
       .cwd = dir.path() / "cwd"},
      kDeadline);
  EXPECT_EQ(o.exit_code, 70) << o.err;
  EXPECT_TRUE(one_line(o.err)) << o.err;
  EXPECT_NE(o.err.find("/proc"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(dir.path() / "libexec/vgademo/dots.ran"));
}

// A program binary copied where someone else can plant a drive beside it, as an install
// would have it (../../share/vgademo/disk), takes no drive but the one it is given.
TEST(ProgramBinary, CopiedOutsideAnInstallTakesNoDrivePlantedBesideIt) {
  struct Place {
    std::string folder;  // where the copy goes, in the test's folder
    mode_t mode;         // of the test's folder
  };
  for (const Place& p : {Place{"a/b", 0755}, Place{"libexec/vgademo", 0777}}) {
    SCOPED_TRACE(p.folder);
    testkit::TempDir dir;
    ::chmod(dir.path().c_str(), p.mode);
    fs::create_directories(dir.path() / p.folder);
    fs::copy_file(testkit::bin_dir() / "dots", dir.path() / p.folder / "dots");
    fs::create_directories(dir.path() / "share/vgademo/disk");
    for (const auto& e : fs::directory_iterator(fs::path(VGADEMO_SOURCE_DIR) / "disk"))
      fs::copy(e.path(), dir.path() / "share/vgademo/disk" / e.path().filename(),
               fs::copy_options::recursive);
    const testkit::RunResult o = testkit::run_program(
        {.program = (dir.path() / p.folder / "dots").string(),
         .env = {{"VGADEMO_TIME", "12:00:00.00"}, {"VGADEMO_SPEED", "max"}}},
        kDeadline);
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(o.exit_code, 64) << o.err;
    EXPECT_TRUE(one_line(o.err)) << o.err;
    EXPECT_NE(o.err.find("VGADEMO_DRIVE_C"), std::string::npos) << o.err;
  }
}

// The demo's first program takes the stop and still ends well: the demo ends there,
// with 128 + N, and starts no other.
TEST(FrontEnd, ADemoStoppedAsAProgramEndsStartsNoOther) {
  testkit::TempDir dir;
  fs::create_directories(dir.path() / "bin");
  fs::create_directories(dir.path() / "libexec/vgademo");
  fs::copy_file(testkit::bin_dir() / "vgademo", dir.path() / "bin/vgademo");
  const auto programs = kit::programs();
  dir.write("libexec/vgademo/" + programs[0],
            "#!/bin/sh\ntrap '' TERM\nkill -TERM $PPID\nexit 0\n");
  for (size_t i = 1; i < programs.size(); ++i)
    dir.write("libexec/vgademo/" + programs[i], "#!/bin/sh\ntouch \"$0.ran\"\n");
  for (const auto& e : fs::directory_iterator(dir.path() / "libexec/vgademo"))
    ::chmod(e.path().c_str(), 0755);
  const testkit::RunResult o = testkit::run_program(
      {.program = (dir.path() / "bin/vgademo").string(), .args = {"demo", "--headless"}},
      kDeadline);
  EXPECT_EQ(o.exit_code, 128 + SIGTERM) << o.err;
  for (size_t i = 1; i < programs.size(); ++i)
    EXPECT_FALSE(fs::exists(dir.path() / "libexec/vgademo" / (programs[i] + ".ran"))) << programs[i];
}

// As the programs: a stderr on a closed pipe is a failed write, not SIGPIPE's 141.
TEST(FrontEnd, AClosedStderrPipeNeverChangesTheExitCode) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"nosuch"}, std::vector<std::string>{"dots", "--speed", "0"}}) {
    const testkit::RunResult o = testkit::run_program(
        {.program = "vgademo", .args = args, .stderr_to_closed_pipe = true}, kDeadline);
    EXPECT_EQ(o.exit_code, 64);
  }
}

// A value left out takes the next option as the value: refused, and no file of that name.
TEST(FrontEnd, AnOptionNameWhereAValueBelongsIsAMissingValue) {
  const std::vector<std::vector<std::string>> cases{
      {"dots", "--screenshot", "--headless"},
      {"dots", "--record", "--speed"},
      {"demo", "--screenshot", "--record=x.gif"},
      {"triangles", "--drive", "--action"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    testkit::TempDir dir;
    const testkit::RunResult o =
        testkit::run_program({.program = "vgademo", .args = args, .cwd = dir.path()}, kDeadline);
    EXPECT_EQ(o.exit_code, 64) << o.err;
    EXPECT_TRUE(one_line(o.err)) << o.err;
    EXPECT_NE(o.err.find(args[1] + " is missing its value"), std::string::npos) << o.err;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
  }
}

// Names the user gave are quoted in the front end's lines as the settings' values are.
TEST(FrontEnd, ControlBytesInNamesAreShownQuoted) {
  const std::vector<std::vector<std::string>> cases{
      {"no\x1b[31mprogram"}, {"dots", "--sp\x1b[31med"}, {"dots", "x\x07"}};
  for (const auto& args : cases) {
    const testkit::RunResult o = testkit::run_program({.program = "vgademo", .args = args}, kDeadline);
    EXPECT_EQ(o.exit_code, 64) << o.err;
    EXPECT_TRUE(one_line(o.err)) << o.err;
    EXPECT_EQ(o.err.find_first_of("\x1b\x07"), std::string::npos) << o.err;
  }
  const testkit::RunResult o = testkit::run_program(
      {.program = "dots", .env = {{"VGADEMO_SP\x1b[31mEED", "1"}, {"VGADEMO_SPEED", "max"}}},
      kDeadline);
  EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << o.err;
}

}  // namespace
