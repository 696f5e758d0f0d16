// The front end and the program binaries start and load only what was installed and take
// only the drive an install or the build tree gives them (another user's file or folder on
// the way, or one others can write, is refused); the front end keeps its promises on
// signals, pipes and values as the programs do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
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

// Another user, played by a uid no one here has.
constexpr uid_t kOtherUser = 12345;

bool can_play_another_user() {
  return ::geteuid() == 0;
}

// An install's tree made by the test under `prefix` (mode `prefix_mode`), and what of it
// another user owns or others can write.
enum class Planted {
  nothing,                 // all ours: the one that is taken
  prefix_writable,         // the prefix a sticky folder anyone can write, as /tmp is
  folder_of_another_user,  // PREFIX/libexec
  file_of_another_user,    // the program or the module itself
  file_writable,           // the program or the module writable by others
  not_an_install,          // the executable in no install's folder
};

struct PlantCase {
  std::string name;
  Planted planted;
};

void PrintTo(const PlantCase& c, std::ostream* os) {
  *os << c.name;
}

const PlantCase kPlantCases[] = {
    {"AllOurs", Planted::nothing},
    {"PrefixWritableByOthers", Planted::prefix_writable},
    {"FolderOfAnotherUser", Planted::folder_of_another_user},
    {"FileOfAnotherUser", Planted::file_of_another_user},
    {"FileWritableByOthers", Planted::file_writable},
    {"NotAnInstall", Planted::not_an_install},
};

std::string plant_name(const testing::TestParamInfo<PlantCase>& info) {
  return info.param.name;
}

// Makes the tree's folders and `file` (relative to the prefix), then plants what the case
// says. The prefix is `dir`/S; the test's folder is opened to all, as /tmp is.
fs::path plant(const testkit::TempDir& dir, Planted planted, const fs::path& file) {
  ::chmod(dir.path().c_str(), 0755);
  const fs::path prefix = dir.path() / "S";
  fs::create_directories((prefix / file).parent_path());
  if (planted == Planted::prefix_writable) ::chmod(prefix.c_str(), 01777);
  if (planted == Planted::folder_of_another_user) {
    EXPECT_EQ(::lchown((prefix / "libexec").c_str(), kOtherUser, kOtherUser), 0);
  }
  return prefix;
}

void plant_file(Planted planted, const fs::path& file) {
  if (planted == Planted::file_of_another_user) {
    EXPECT_EQ(::lchown(file.c_str(), kOtherUser, kOtherUser), 0);
  }
  if (planted == Planted::file_writable) ::chmod(file.c_str(), 0757);
}

class PlantedProgram : public testing::TestWithParam<PlantCase> {};

// The command in PREFIX/bin runs PREFIX/libexec/vgademo/dots only when no one else can
// have put it there; else it says what it refused and why, and runs nothing.
TEST_P(PlantedProgram, IsRunByTheCommandOnlyFromATrustedInstall) {
  if (!can_play_another_user()) GTEST_SKIP() << "needs root to play another user";
  const Planted planted = GetParam().planted;
  testkit::TempDir dir;
  const fs::path prefix = plant(dir, planted, "libexec/vgademo/dots");
  const fs::path command =
      prefix / (planted == Planted::not_an_install ? "tools" : "bin") / "vgademo";
  fs::create_directories(command.parent_path());
  fs::copy_file(testkit::bin_dir() / "vgademo", command);
  const fs::path program = dir.write("S/libexec/vgademo/dots", "#!/bin/sh\ntouch \"$0.ran\"\n");
  ::chmod(program.c_str(), 0755);
  plant_file(planted, program);
  const testkit::RunResult o = testkit::run_program(
      {.program = command.string(), .args = {"dots", "--headless"}}, kDeadline);
  ::chmod(dir.path().c_str(), 0700);
  if (planted == Planted::nothing) {
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_TRUE(fs::exists(program.string() + ".ran"));
    return;
  }
  EXPECT_EQ(o.exit_code, 64) << o.err;
  EXPECT_TRUE(one_line(o.err)) << o.err;
  EXPECT_TRUE(o.err.starts_with("vgademo: will not run ")) << o.err;
  EXPECT_FALSE(fs::exists(program.string() + ".ran")) << "it ran";
}

INSTANTIATE_TEST_SUITE_P(FrontEnd, PlantedProgram, testing::ValuesIn(kPlantCases), plant_name);

#if VGADEMO_HAS_WINDOW
class PlantedModule : public testing::TestWithParam<PlantCase> {};

// A program copied into PREFIX/libexec/vgademo loads the window's module beside it only
// when no one else can have put it there; else the window is refused (74) before the
// module is mapped, and the copy still runs headless with a drive it is given.
TEST_P(PlantedModule, IsLoadedOnlyFromATrustedInstall) {
  if (!can_play_another_user()) GTEST_SKIP() << "needs root to play another user";
  const Planted planted = GetParam().planted;
  const fs::path folder = planted == Planted::not_an_install ? "lib" : "libexec/vgademo";
  testkit::TempDir dir;
  const fs::path prefix = plant(dir, planted, folder / "dots");
  const fs::path program = prefix / folder / "dots", module = prefix / folder / "vgademo-window.so";
  fs::copy_file(testkit::bin_dir() / "dots", program);
  fs::copy_file(testkit::bin_dir() / "vgademo-window.so", module);
  plant_file(planted, module);
  std::map<std::string, std::string> env{{"VGADEMO_TIME", "12:00:00.00"},
                                         {"VGADEMO_SPEED", "max"},
                                         {"VGADEMO_CLOCK", "virtual"},
                                         {"VGADEMO_DRIVE_C", VGADEMO_SOURCE_DIR "/disk"}};
  const testkit::RunResult headless =
      testkit::run_program({.program = program.string(), .env = env}, kDeadline);
  EXPECT_EQ(headless.exit_code, 0) << headless.err;

  testkit::VirtualDisplay display(640, 480);
  if (!display.ok()) GTEST_SKIP() << display.why();
  env.merge(display.env());
  env["VGADEMO_DISPLAY"] = "window";
  // The dynamic loader names every file it maps, dlopen's included.
  env["LD_DEBUG"] = "files";
  const testkit::RunResult o =
      testkit::run_program({.program = program.string(), .env = env}, kDeadline);
  ::chmod(dir.path().c_str(), 0700);
  const bool mapped = o.err.find("file=" + module.string()) != std::string::npos;
  if (planted == Planted::nothing) {
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_TRUE(mapped) << o.err;
    return;
  }
  EXPECT_EQ(o.exit_code, 74) << o.err;
  EXPECT_FALSE(mapped) << "the module was loaded";
  std::string ours;
  std::istringstream lines(o.err);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("vgademo: ")) ours += line + "\n";
  EXPECT_TRUE(one_line(ours)) << ours;
  EXPECT_NE(ours.find("vgademo-window.so is not loaded"), std::string::npos) << ours;
}

INSTANTIATE_TEST_SUITE_P(ProgramBinary, PlantedModule, testing::ValuesIn(kPlantCases), plant_name);
#endif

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
  // And the program binaries, which take no arguments, in their refusal.
  for (const std::string& arg :
       {std::string("x\x1b[2J"), std::string("a\nb"), std::string("\x07-v")}) {
    const testkit::RunResult p =
        testkit::run_program({.program = "dots", .args = {arg}}, kDeadline);
    EXPECT_EQ(p.exit_code, 64) << p.err;
    EXPECT_TRUE(one_line(p.err)) << p.err;
    EXPECT_EQ(p.err.find_first_of("\x1b\x07"), std::string::npos) << p.err;
  }
}

// ---- the shell's completion ----------------------------------------------------------

// What bash's completion offers for `words` (the last one being completed) in `cwd`:
// each reply quoted as bash would read it back (printf %q), one a line, sorted.
std::string completed(const std::vector<std::string>& words, const fs::path& cwd) {
  const testkit::RunResult r =
      testkit::bash_completion("/bin/bash", VGADEMO_BASH_COMPLETION, words, cwd);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// Names with spaces and newlines are offered whole, and a name with a glob's characters
// as itself: nothing the folder holds is split or expanded.
TEST(Completion, OffersFileAndFolderNamesWholeAndNeverExpandsThem) {
  if (!fs::exists("/bin/bash")) GTEST_SKIP() << "no bash here";
  testkit::TempDir cwd;
  for (const char* name : {"a b.png", "a\nb.png", "*", "a*", "?x.png", "$(touch ran).png"})
    cwd.write(name, "x");
  fs::create_directories(cwd.path() / "sub dir");
  fs::create_directories(cwd.path() / "s\nd");
  struct Case {
    std::vector<std::string> words;
    std::string replies;
  };
  const Case cases[] = {
      {{"vgademo", "dots", "--screenshot", "a"}, "$'a\\nb.png'\na\\ b.png\na\\*\n"},
      {{"vgademo", "dots", "--record", "*"}, "\\*\n"},
      {{"vgademo", "dots", "--record", "?"}, "\\?x.png\n"},
      {{"vgademo", "dots", "--record", "$"}, "\\$\\(touch\\ ran\\).png\n"},
      {{"vgademo", "dots", "--drive", "s"}, "$'s\\nd'\nsub\\ dir\n"},
      {{"vgademo", "dots", "--shot-dir", "sub"}, "sub\\ dir\n"},
      {{"vgademo", "dots", "--adapter", "*"}, ""},
      {{"vgademo", "*"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    EXPECT_EQ(completed(c.words, cwd.path()), c.replies);
  }
  EXPECT_FALSE(fs::exists(cwd.path() / "ran"));
}

}  // namespace
