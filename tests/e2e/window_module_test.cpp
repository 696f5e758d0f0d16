// The window's SDL2 is loaded only when a window opens: a headless run maps none of it;
// and the window's module takes nothing from the program that loads it, so a window
// opens from each, whatever the program links (checked here without a display).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/testkit/testkit.h"

namespace {

const std::vector<std::string> kPrograms = kit::programs();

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
  for (const std::string& program : kPrograms) {
    // The dynamic loader names every library it maps, dlopen's included.
    const auto r = testkit::run_program(program, {{"VGADEMO_SPEED", "max"}, {"LD_DEBUG", "files"}});
    EXPECT_EQ(r.exit_code, 0) << program;
    EXPECT_NE(r.err.find("libpng"), std::string::npos) << program << ": the loader said nothing";
    EXPECT_EQ(r.err.find("SDL"), std::string::npos) << program << " mapped SDL:\n" << r.err;
    EXPECT_EQ(r.err.find("vgademo-window"), std::string::npos) << program;
  }
}

#if VGADEMO_HAS_WINDOW
TEST(WindowModule, NeedsNothingOfTheProgramThatLoadsIt) {
  const auto module = testkit::bin_dir() / "vgademo-window.so";
  // A sanitizer's run-time lives in the program and takes over the C library's names, so
  // there the module is built to take them from it, and only what it shows is checked.
  for (const std::string& name :
       VGADEMO_SANITIZED ? std::set<std::string>{} : dynamic_symbols(module, false)) {
    // SDL's own, the C and C++ run-times' (versioned), and weak hooks nobody defines.
    if (name.starts_with("SDL_") || name.find('@') != std::string::npos ||
        name.starts_with("_ITM_") || name == "__gmon_start__" || name.starts_with("__asan") ||
        name.starts_with("__ubsan") || name.starts_with("__sanitizer") ||
        name.starts_with("__lsan"))
      continue;
    ADD_FAILURE() << "the module takes " << name << " from the program";
  }
  // And shows only its entry point.
  std::set<std::string> shown;
  for (const std::string& name : dynamic_symbols(module, true))
    if (!name.starts_with("_") && name.find('@') == std::string::npos) shown.insert(name);
  EXPECT_EQ(shown, (std::set<std::string>{"vgademo_open_window"}));
  // No program exports the platform's names for it.
  for (const std::string& program : kPrograms)
    for (const std::string& name : dynamic_symbols(testkit::bin_dir() / program, true))
      EXPECT_FALSE(name.starts_with("_ZN8platform")) << program << " exports " << name;
}
#endif

}  // namespace
