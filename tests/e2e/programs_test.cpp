// Every program of programs.txt as a user starts it: the bundled drive C:, headless, default settings.
#include <gtest/gtest.h>

#include "tests/testkit/testkit.h"

namespace {

const std::vector<std::string> kPrograms = kit::programs();

TEST(Programs, EachRunsToItsEndOnTheBundledDrive) {
  for (const std::string& program : kPrograms) {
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
       "vgademo: VGADEMO_SPEED accepts a number from 0.001 up, or max, not 'fast'\n"},
      {{{"VGADEMO_SCREENSHOT", "/no/such/dir/x.png"}},
       "vgademo: VGADEMO_SCREENSHOT accepts the path of a PNG file in a directory that exists, "
       "not '/no/such/dir/x.png'\n"},
      {{{"VGADEMO_ADAPTER", "svga"}},
       "vgademo: VGADEMO_ADAPTER accepts vga, ega, cga, herc or none, not 'svga'\n"},
      {{{"VGADEMO_SCALE", "smooth"}},
       "vgademo: VGADEMO_SCALE accepts auto, nearest or sharp, not 'smooth'\n"},
      {{{"VGADEMO_VSYNC", "1"}}, "vgademo: VGADEMO_VSYNC accepts on or off, not '1'\n"},
      {{{"VGADEMO_FULLSCREEN", "yes"}}, "vgademo: VGADEMO_FULLSCREEN accepts on or off, not 'yes'\n"},
  };
  for (const std::string& program : kPrograms) {
    for (const Case& c : cases) {
      const auto r = testkit::run_program(program, c.env);
      EXPECT_EQ(r.exit_code, 64) << program;
      EXPECT_EQ(r.err, c.line) << program;
    }
  }
}

// Over SSH a headless run shows nothing and is over at once: on a terminal one line says
// so, and only where nothing is kept and nobody asked for it otherwise (a demo says it
// once itself). Never in a pipe or a file.
TEST(Programs, AHeadlessRunThatKeepsNothingSaysSoOnATerminal) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
  testkit::TempDir dir;
  struct Case {
    const char* what;
    std::string command;  // run by script(1) on a terminal of its own
    std::string says;     // "" for nothing
  };
  const std::string dots = (testkit::bin_dir() / "dots").string();
  const Case cases[] = {
      {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY " + dots,
       "vgademo: dots ran headless in "},
      {"headless asked for", "DISPLAY=:9876 VGADEMO_DISPLAY=headless " + dots, "headless as asked"},
      {"a screenshot kept", "env -u DISPLAY VGADEMO_SCREENSHOT=" + (dir.path() / "a.png").string() +
                                " " + dots,
       ""},
      {"in a demo", "env -u DISPLAY " + dots + " --front-end-demo=1", ""},
      {"stderr a file", "env -u DISPLAY " + dots + " 2>" + (dir.path() / "err").string(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = testkit::run_program(
        {.program = "/usr/bin/script", .args = {"-qec", c.command, "/dev/null"}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    if (c.says.empty()) {
      EXPECT_EQ(r.out.find("ran headless"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("nothing kept (give --screenshot or --record)"), std::string::npos)
          << r.out;
    }
  }
}

}  // namespace
