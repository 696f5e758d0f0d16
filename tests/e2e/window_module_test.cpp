// The window's SDL2 is loaded only when a window opens: a headless run maps none of it,
// and every program holds what the window's module takes from it, so a window opens
// from each (checked here without a display).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/testkit/testkit.h"

namespace {

const char* const kPrograms[] = {"scroller", "triangles", "picture", "dots"};

// The names `nm -D` lists for `file`, defined or undefined.
std::set<std::string> dynamic_symbols(const std::filesystem::path& file, bool defined) {
  const auto r = testkit::run_program(
      {.program = "/bin/sh",
       .args = {"-c",
                std::string("nm -D ") + (defined ? "--defined-only" : "--undefined-only") +
                    " \"$0\" | awk '{print $NF}'",
                file.string()}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::set<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) names.insert(line);
  return names;
}

TEST(Headless, ARunMapsNoSdlLibrary) {
  for (const char* program : kPrograms) {
    // The dynamic loader names every library it maps, dlopen's included.
    const auto r = testkit::run_program(program, {{"VGADEMO_SPEED", "max"}, {"LD_DEBUG", "files"}});
    EXPECT_EQ(r.exit_code, 0) << program;
    EXPECT_NE(r.err.find("libpng"), std::string::npos) << program << ": the loader said nothing";
    EXPECT_EQ(r.err.find("SDL"), std::string::npos) << program << " mapped SDL:\n" << r.err;
    EXPECT_EQ(r.err.find("vgademo-window"), std::string::npos) << program;
  }
}

// What the module can take when `program` loads it: the program's own names and those of
// the libraries it maps (the sanitizers' run-times, in a sanitizer build, among them).
std::set<std::string> names_in_reach(const std::filesystem::path& program) {
  auto names = dynamic_symbols(program, true);
  const auto r = testkit::run_program(
      {.program = "/bin/sh", .args = {"-c", "ldd \"$0\" | awk '$2 == \"=>\" {print $3}'", program.string()}});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::istringstream lines(r.out);
  for (std::string library; std::getline(lines, library);)
    if (!library.empty()) names.merge(dynamic_symbols(library, true));
  return names;
}

#if VGADEMO_HAS_WINDOW
TEST(WindowModule, EveryProgramHoldsWhatTheModuleTakesFromIt) {
  const auto needs = dynamic_symbols(testkit::bin_dir() / "vgademo-window.so", false);
  ASSERT_FALSE(needs.empty());
  for (const char* program : kPrograms) {
    const auto has = names_in_reach(testkit::bin_dir() / program);
    for (const std::string& name : needs) {
      // SDL's own, the C and C++ run-times' (versioned), and weak hooks nobody defines.
      if (name.starts_with("SDL_") || name.find('@') != std::string::npos ||
          name.starts_with("_ITM_") || name == "__gmon_start__")
        continue;
      EXPECT_TRUE(has.contains(name)) << program << " lacks " << name;
    }
  }
}
#endif

}  // namespace
