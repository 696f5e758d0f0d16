// The built vgademo command and program binaries as a user runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Filled during static initialisation, normally before main, so kit::programs() must not depend on
// a global of another source file that may not be built yet.
const std::vector<std::string> kPrograms = kit::programs();

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so a caller has to check for that itself.
std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each program runs once by its own binary with settings and once through the vgademo command with
// options, and both must leave the same picture byte for byte. Both runs get the same clock time,
// so a program that draws the time cannot make the two differ.
TEST(Command, RunsAProgramWithItsOptionsAsTheSettingsWould) {
  testkit::TempDir out;
  for (const std::string& program : kPrograms) {
    const auto direct = out.path() / (std::string(program) + "-direct.png");
    const auto via = out.path() / (std::string(program) + "-via.png");
    const auto a = testkit::run_program(
        {.program = program,
         .env = {{"VGADEMO_SCREENSHOT", direct.string()}, {"VGADEMO_TIME", "01:02:03.04"}}});
    // The environment says window and a slow speed: the options win.
    const auto b =
        testkit::run_program({.program = "vgademo",
                              .env = {{"VGADEMO_DISPLAY", "window"}, {"VGADEMO_SPEED", "0.001"}},
                              .args = {program, "--headless", "--speed", "1", "--time",
                                       "01:02:03.04", "--screenshot", via.string()}},
                             std::chrono::seconds(60));
    EXPECT_EQ(a.exit_code, 0) << program << ": " << a.err;
    EXPECT_EQ(b.exit_code, 0) << program << ": " << b.err;
    // Overriding a variable by an option has to be silent, so stderr is compared whole and not
    // just the exit code.
    EXPECT_EQ(b.err, "") << program;
    // Two missing pictures would both read as empty strings and compare equal below; this check
    // keeps that from passing.
    EXPECT_FALSE(bytes_of(direct).empty()) << program;
    EXPECT_EQ(bytes_of(direct), bytes_of(via)) << program;
  }
}

// The prompt in stdout shows that the dialogue was reached, and the 640-wide picture shows that
// the run went on to draw after the typed input was used up.
TEST(Command, TrianglesActionReachesTheDialogueThenTheShow) {
  struct Case {
    const char* action;
    std::string input;
    std::string prompt;  // UTF-8, as the console writes it
  };
  // For action 1 the first six numbers read as x, y pairs: corners (0,0), (639,0) and (320,479).
  const Case cases[] = {
      {"9", "4\n5\n6\n", "A színek beállítása következik ..."},
      {"1", "0\n0\n639\n0\n320\n479\n2\nx", "Az alapháromszög csúcspontjainak megadása"},
  };
  testkit::TempDir out;
  for (const Case& c : cases) {
    // Named after the action, so the second case cannot pass on the picture left by the first.
    const auto shot = out.path() / (std::string(c.action) + ".png");
    const auto r = testkit::run_program(
        {.program = "vgademo",
         .args = {"triangles", "--action", c.action, "--screenshot", shot.string()},
         .input = c.input},
        std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, 0) << c.action << ": " << r.err;
    EXPECT_NE(r.out.find(c.prompt), std::string::npos) << c.action << ": " << r.out;
    // The show followed: its 74 triangles are the last picture.
    EXPECT_EQ(testkit::read_png(shot).width, 640) << c.action;
  }
}

TEST(Command, ProgramBinariesAnswerHelpAndVersionAndRefuseOtherArguments) {
  for (const std::string& program : kPrograms) {
    const std::string name = program;
    const auto help = testkit::run_program({.program = program, .args = {"--help"}});
    EXPECT_EQ(help.exit_code, 0) << program;
    EXPECT_TRUE(help.out.starts_with(name + ": ")) << help.out;
    EXPECT_NE(help.out.find("vgademo " + name + " [options]"), std::string::npos) << help.out;

    const auto version = testkit::run_program({.program = program, .args = {"--version"}});
    EXPECT_EQ(version.exit_code, 0) << program;
    EXPECT_EQ(version.out, name + " (vgademo) " VGADEMO_VERSION "\n");

    // The first list spells out its type because the loop's element type is deduced from it; the
    // bare braces after it have no type of their own. --help and --version are accepted alone
    // above but refused together, and the message then names the first of them.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--speed=2"},
                                                 {"x"},
                                                 {"--help", "--version"},
                                                 {"--front-end-action=1"}}) {
      // triangles does take this argument: it is what the vgademo command hands on for --action 1.
      if (name == "triangles" && args[0] == "--front-end-action=1") continue;
      const auto r = testkit::run_program({.program = program, .args = args});
      EXPECT_EQ(r.exit_code, 64) << program << " " << args[0];
      EXPECT_EQ(r.err, "vgademo: " + name + " takes no arguments, not '" + args[0] +
                           "' (try `vgademo " + name + " --help`)\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(Command, AMisspeltSettingIsWarnedOfAndTheRunGoesOn) {
  const auto r = testkit::run_program(
      {.program = "dots", .env = {{"VGADEMO_SPED", "2"}, {"VGADEMO_BUILD_DIR", "build"}}});
  EXPECT_EQ(r.exit_code, 0);
  // Comparing the whole of stderr also proves that VGADEMO_BUILD_DIR, set in the same run, draws
  // no warning.
  EXPECT_EQ(r.err,
            "vgademo: warning: VGADEMO_SPED is no setting and is ignored; did you mean "
            "VGADEMO_SPEED?\n");
}

TEST(Command, AProgramAwayFromItsDriveSaysWhereItLookedAndEndsWith64) {
  // A copy of the binary outside the build tree has no bundled drive beside it, and must
  // not fall back on the source tree's.
  testkit::TempDir dir;
  // The binary's place decides where it looks: from libexec/vgademo it goes two levels up and then
  // to share/vgademo/disk, as the message below spells out.
  fs::create_directories(dir.path() / "libexec/vgademo");
  const auto copy = dir.path() / "libexec/vgademo/dots";
  fs::copy_file(testkit::bin_dir() / "dots", copy);
  const auto r = testkit::run_program({.program = copy.string()});
  EXPECT_EQ(r.exit_code, 64);
  EXPECT_EQ(r.err, "vgademo: no drive C: for dots (looked for " +
                       (dir.path() / "share/vgademo/disk").string() +
                       "); set VGADEMO_DRIVE_C to a directory that holds its files\n");
  EXPECT_EQ(r.out, "");

  // Given one, it runs; and a drive put where it looks is found.
  const auto given = testkit::run_program(
      {.program = copy.string(), .env = {{"VGADEMO_DRIVE_C", testkit::bundled_disk().string()}}});
  EXPECT_EQ(given.exit_code, 0) << given.err;
  // Only the parent is made here; the recursive copy creates the disk directory itself.
  fs::create_directories(dir.path() / "share/vgademo");
  fs::copy(testkit::bundled_disk(), dir.path() / "share/vgademo/disk", fs::copy_options::recursive);
  // VGADEMO_DRIVE_C is not passed this time, so success depends on the copied drive.
  const auto found = testkit::run_program({.program = copy.string()});
  EXPECT_EQ(found.exit_code, 0) << found.err;
}

}  // namespace
