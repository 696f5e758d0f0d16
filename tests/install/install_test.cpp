// `cmake --install` into a prefix, moved elsewhere: what lands where, and that every
// program runs from there, with no way back to the source tree, as it runs in the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/install/layout.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// The suite installs once and both tests read the same moved tree through prefix(), so a test must
// leave that tree as it found it.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testkit::TempDir;
    const auto installed = dir_->path() / "installed";
    const auto r = testkit::run_program(
        {.program = CMAKE_COMMAND,
         .args = {"--install", VGADEMO_BINARY_DIR, "--prefix", installed.string()}},
        std::chrono::seconds(120));
    // A failed install stops here, before the copy below goes looking for a tree that may not be
    // there.
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // The install is relocatable: only a copy somewhere else is run.
    fs::copy(installed, prefix(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // With the first prefix gone, a path to it written into some file at install time leads
    // nowhere, and a program that relies on it fails.
    fs::remove_all(installed);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path prefix() { return dir_->path() / "moved"; }
  static testkit::TempDir* dir_;
};
testkit::TempDir* Install::dir_ = nullptr;

TEST_F(Install, PutsEachFileInItsPlaceAndOnlyTheCommandOnThePath) {
  EXPECT_EQ(installed_files(prefix()), expected_files());
}

TEST_F(Install, EachProgramRunsFromTheMovedPrefixAsInTheBuildTree) {
  testkit::TempDir out;
  for (const std::string& program : kPrograms) {
    const std::string name = program;
    const auto built = out.path() / (name + "-built.png");
    const auto installed = out.path() / (name + "-installed.png");
    const auto command = out.path() / (name + "-command.png");
    const std::map<std::string, std::string> env{{"VGADEMO_TIME", "07:08:09.10"}};
    auto with = [&env](const fs::path& shot) {
      auto e = env;
      e["VGADEMO_SCREENSHOT"] = shot.string();
      return e;
    };
    const auto a = testkit::run_program({.program = name, .env = with(built)});
    const auto b = testkit::run_program(
        {.program = (prefix() / "libexec/vgademo" / name).string(), .env = with(installed)});
    const auto c =
        testkit::run_program({.program = (prefix() / "bin/vgademo").string(),
                              .env = env,
                              .args = {name, "--headless", "--screenshot", command.string()}});
    for (const auto* r : {&a, &b, &c}) {
      EXPECT_EQ(r->exit_code, 0) << name << ": " << r->err;
      EXPECT_EQ(r->err, "") << name;
    }
    const std::string shot = file_bytes(built);
    EXPECT_FALSE(shot.empty()) << name;
    EXPECT_EQ(file_bytes(installed), shot) << name;
    EXPECT_EQ(file_bytes(command), shot) << name;
  }
}

}  // namespace

namespace {

// The fenced block of `kind` that follows `after` in `text`; empty when there is none.
std::string block_after(const std::string& text, const std::string& after, const std::string& kind) {
  const auto at = text.find(after);
  if (at == std::string::npos) return "";
  const std::string fence = "```" + kind + "\n";
  const auto begin = text.find(fence, at);
  if (begin == std::string::npos) return "";
  const auto end = text.find("\n```\n", begin);
  return text.substr(begin + fence.size(), end + 1 - begin - fence.size());
}

// The README's own program of one's own: its source and CMakeLists.txt as the README has
// them, built, installed and run by the README's own commands against the moved install,
// then run with every kind of output as the programs are.
TEST_F(Install, TheReadmesProgramOfOneFileBuildsAgainstTheKitAndRunsAsAProgram) {
  const std::string readme =
      file_bytes(testkit::bundled_disk().parent_path() / "README.md");
  const auto begin = readme.find("\n## A program of your own\n");
  ASSERT_NE(begin, std::string::npos);
  const std::string section = readme.substr(begin, readme.find("\n## ", begin + 1) - begin);
  const std::string source = block_after(section, "`cycle/cycle.cpp`", "cpp");
  const std::string lists = block_after(section, "`cycle/CMakeLists.txt`", "cmake");
  const std::string commands = block_after(section, "installed beside its programs", "sh");
  ASSERT_FALSE(source.empty());
  ASSERT_FALSE(lists.empty());
  ASSERT_FALSE(commands.empty());
  EXPECT_LE(std::count(source.begin(), source.end(), '\n'), 40) << "the example is short";

  testkit::TempDir work;
  work.write("cycle/cycle.cpp", source);
  work.write("cycle/CMakeLists.txt", lists);
  const std::string path = (prefix() / "bin").string() + ":" +
                           fs::path(CMAKE_COMMAND).parent_path().string() + ":/usr/bin:/bin";
  const auto r = testkit::run_program({.program = "/bin/sh",
                                       .env = {{"PATH", path}},
                                       .args = {"-ec", commands},
                                       .cwd = work.path()},
                                      std::chrono::seconds(300));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\ncycle      256 bars of colour"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(prefix() / "libexec/vgademo/cycle"));
  const auto shot = testkit::read_png(work.path() / "cycle.png");
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 200);

  // The same run again through the command, a GIF beside the screenshot: the same picture.
  const auto vgademo = (prefix() / "bin/vgademo").string();
  const auto again = testkit::run_program(
      {.program = vgademo,
       .args = {"cycle", "--headless", "--time", "12:00:00.00", "--screenshot",
                (work.path() / "again.png").string(), "--record",
                (work.path() / "run.gif").string()}});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(file_bytes(work.path() / "again.png"), file_bytes(work.path() / "cycle.png"));
  EXPECT_GT(fs::file_size(work.path() / "run.gif"), 1000u);
  const auto help = testkit::run_program({.program = vgademo, .args = {"cycle", "--help"}});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--record"), std::string::npos);
  // The demo stays the table's.
  const auto demo = testkit::run_program(
      {.program = vgademo,
       .args = {"demo", "--headless", "--speed", "max", "--screenshot",
                (work.path() / "demo.png").string()}});
  EXPECT_EQ(demo.exit_code, 0) << demo.err;
  EXPECT_FALSE(fs::exists(work.path() / "cycle-demo.png"));
  for (const auto& p : kPrograms) EXPECT_TRUE(fs::exists(work.path() / (p + "-demo.png"))) << p;
}

}  // namespace
