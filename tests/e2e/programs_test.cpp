// The four programs as a user starts them: the bundled drive C:, headless, default settings.
#include <gtest/gtest.h>

#include "tests/testkit/testkit.h"

namespace {

const char* const kPrograms[] = {"scroller", "triangles", "picture", "dots"};

TEST(Programs, EachRunsToItsEndOnTheBundledDrive) {
  for (const char* program : kPrograms) {
    const auto r = testkit::run_with_screenshot(program, {});
    EXPECT_EQ(r.run.exit_code, 0) << program << ": " << r.run.err;
    EXPECT_EQ(r.run.err, "") << program;
    EXPECT_EQ(r.run.out, "") << program;
    EXPECT_TRUE(r.file) << program << ": no screenshot";
    EXPECT_GT(r.png.width, 0) << program;
  }
}

TEST(Programs, ABadSettingStopsEachWithOneLineAnd64) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string line;
  };
  const Case cases[] = {
      {{{"VGADEMO_SPEED", "fast"}},
       "vgademo: VGADEMO_SPEED accepts a positive number or max, not 'fast'\n"},
      {{{"VGADEMO_SCREENSHOT", "/no/such/dir/x.png"}},
       "vgademo: VGADEMO_SCREENSHOT accepts the path of a PNG file in a directory that exists, "
       "not '/no/such/dir/x.png'\n"},
      {{{"VGADEMO_ADAPTER", "svga"}},
       "vgademo: VGADEMO_ADAPTER accepts vga, ega, cga, herc or none, not 'svga'\n"},
      {{{"VGADEMO_SCALE", "smooth"}},
       "vgademo: VGADEMO_SCALE accepts nearest or sharp, not 'smooth'\n"},
      {{{"VGADEMO_VSYNC", "1"}}, "vgademo: VGADEMO_VSYNC accepts on or off, not '1'\n"},
  };
  for (const char* program : kPrograms) {
    for (const Case& c : cases) {
      const auto r = testkit::run_program(program, c.env);
      EXPECT_EQ(r.exit_code, 64) << program;
      EXPECT_EQ(r.err, c.line) << program;
    }
  }
}

}  // namespace
