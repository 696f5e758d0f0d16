// `cmake --install` into a prefix, moved elsewhere: what lands where, and that every
// program runs from there, with no way back to the source tree, as it runs in the build.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "tests/install/layout.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testkit::TempDir;
    const auto installed = dir_->path() / "installed";
    const auto r = testkit::run_program(
        {.program = CMAKE_COMMAND,
         .args = {"--install", VGADEMO_BINARY_DIR, "--prefix", installed.string()}},
        std::chrono::seconds(120));
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    // The install is relocatable: only a copy somewhere else is run.
    fs::copy(installed, prefix(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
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
