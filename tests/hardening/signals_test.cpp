// Signals, limits and odd process states: a stop signal ends the run as Esc does, the
// recording finished and kept; SIGKILL leaves nothing under the final name; closed
// standard descriptors, a stderr nobody reads and memory limits end as they should; the
// window's display going away ends the run at once, in one line, its recording kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using hardening::names_in;

constexpr std::chrono::seconds kDeadline{60};

// The scroller on the real clock (36 s), recording into `dir`; returns once its
// recording has begun and run for a moment.
// With `window`, in a window on the display this test has.
std::unique_ptr<testkit::RunningProgram> start_recording(const fs::path& dir,
                                                         const std::string& file,
                                                         bool window = false) {
  std::map<std::string, std::string> env{{"VGADEMO_CLOCK", "real"},
                                         {"VGADEMO_RECORD", (dir / file).string()}};
  if (window) {
    env["VGADEMO_DISPLAY"] = "window";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR"})
      if (const char* v = std::getenv(name)) env[name] = v;
  }
  auto run = std::make_unique<testkit::RunningProgram>(
      testkit::Launch{.program = "scroller", .env = env, .own_process_group = true});
  for (int i = 0; i < 2000 && !hardening::has_temporary(dir); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return run;
}

struct Stop {
  std::string name;
  int signal;
  std::string file;
  bool window = false;
};

void PrintTo(const Stop& s, std::ostream* os) {
  *os << s.name;
}

class StopSignal : public testing::TestWithParam<Stop> {};

// Sent to the whole process group, as a terminal's Ctrl+C is: ffmpeg, in a group of its
// own, is not stopped with it, so the video is closed properly.
TEST_P(StopSignal, EndsTheRunAsEscDoesAndKeepsThePlayableRecording) {
  const Stop& s = GetParam();
  if (!s.file.ends_with(".gif") && !hardening::have("ffmpeg")) GTEST_SKIP() << "no ffmpeg here";
  std::optional<testkit::VirtualDisplay> display;
  if (s.window) {
    display.emplace(1024, 768);
    if (!display->ok()) GTEST_SKIP() << display->why();
    if (!platform::display_available()) GTEST_SKIP() << platform::why_no_window();
  }
  testkit::TempDir dir;
  auto run = start_recording(dir.path(), s.file, s.window);
  ASSERT_TRUE(hardening::has_temporary(dir.path())) << "the recording never began";
  run->signal(s.signal, true);
  const testkit::RunResult o = run->finish(kDeadline);
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(o.exit_code, 128 + s.signal) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{s.file});
  EXPECT_TRUE(hardening::playable(dir.path() / s.file));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignal,
    testing::Values(Stop{"IntGif", SIGINT, "run.gif"}, Stop{"TermGif", SIGTERM, "run.gif"},
                    Stop{"HupGif", SIGHUP, "run.gif"}, Stop{"IntMp4", SIGINT, "run.mp4"},
                    Stop{"TermMp4", SIGTERM, "run.mp4"}, Stop{"HupMp4", SIGHUP, "run.mp4"},
                    Stop{"IntMkv", SIGINT, "run.mkv"}, Stop{"TermMkv", SIGTERM, "run.mkv"},
                    Stop{"IntGifWindow", SIGINT, "run.gif", true},
                    Stop{"TermMp4Window", SIGTERM, "run.mp4", true},
                    Stop{"HupGifWindow", SIGHUP, "run.gif", true}),
    [](const testing::TestParamInfo<Stop>& info) { return info.param.name; });

// ---- the display going away ----------------------------------------------------------

struct Lost {
  std::string name;
  std::string file;  // the recording, or none
};

void PrintTo(const Lost& l, std::ostream* os) {
  *os << l.name;
}

class DisplayLost : public testing::TestWithParam<Lost> {};

// The X server the window is on ends while the scroller plays: the run ends at once,
// with one line of its own and 74, the recording kept up to that moment.
TEST_P(DisplayLost, EndsTheRunAtOnceWithOneLineAnd74KeepingTheRecording) {
  const Lost& l = GetParam();
  if (!l.file.empty() && !l.file.ends_with(".gif") && !hardening::have("ffmpeg"))
    GTEST_SKIP() << "no ffmpeg here";
  auto display = std::make_unique<testkit::VirtualDisplay>(1024, 768);
  if (!display->ok()) GTEST_SKIP() << display->why();
  if (!platform::display_available()) GTEST_SKIP() << platform::why_no_window();
  testkit::TempDir dir;
  std::map<std::string, std::string> env = display->env();
  env["VGADEMO_CLOCK"] = "real";
  env["VGADEMO_DISPLAY"] = "window";
  if (!l.file.empty()) env["VGADEMO_RECORD"] = (dir.path() / l.file).string();
  testkit::RunningProgram run({.program = "scroller", .env = env});
  for (int i = 0; i < 2000 && !l.file.empty() && !hardening::has_temporary(dir.path()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string name = display->name();
  display.reset();
  // Spinning, or waiting on a connection that is gone, fails here.
  const testkit::RunResult o = run.finish(std::chrono::seconds(20));
  ASSERT_FALSE(o.timed_out) << "the run went on without its display";
  EXPECT_EQ(o.exit_code, 74) << o.err;
  EXPECT_TRUE(o.err.starts_with("vgademo: the window's display went away (DISPLAY=" + name + ")"))
      << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
  if (l.file.empty()) {
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
    return;
  }
  EXPECT_NE(o.err.find("is kept up to this moment"), std::string::npos) << o.err;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{l.file});
  EXPECT_TRUE(hardening::playable(dir.path() / l.file));
}

INSTANTIATE_TEST_SUITE_P(Signals, DisplayLost,
                         testing::Values(Lost{"NoRecording", ""}, Lost{"Gif", "run.gif"},
                                         Lost{"Mp4", "run.mp4"}, Lost{"Mkv", "run.mkv"}),
                         [](const testing::TestParamInfo<Lost>& info) { return info.param.name; });

// The triangle show's dialogue waiting for console input that never comes: the signal
// ends the wait and the run, as it would any other.
TEST(StopSignals, EndAWaitForConsoleInput) {
  testkit::TempDir dir;
  const fs::path fifo = dir.path() / "console";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testkit::RunningProgram run(
      {.program = "/bin/sh",
       .args = {"-c", "exec \"$0\" --front-end-action=9 <\"$1\"",
                (testkit::bin_dir() / "triangles").string(), fifo.string()}});
  // Held open, so the console waits rather than ends.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.signal(SIGTERM);
  const testkit::RunResult o = run.finish(kDeadline);
  ::close(writer);
  ASSERT_FALSE(o.timed_out) << "the wait went on";
  EXPECT_EQ(o.exit_code, 128 + SIGTERM) << o.err;
  EXPECT_EQ(o.err, "");
}

// The demo runs its programs as children: a stop sent to the front end alone reaches the
// program running, whose recording is finished and kept, and the demo stops with its code.
TEST(StopSignals, SentToTheDemoReachTheProgramItRuns) {
  testkit::TempDir dir;
  testkit::RunningProgram run({.program = "vgademo",
                               .args = {"demo", "--headless", "--clock", "real", "--record",
                                        (dir.path() / "run.gif").string()}});
  for (int i = 0; i < 2000 && !hardening::has_temporary(dir.path()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  run.signal(SIGTERM);
  const testkit::RunResult o = run.finish(kDeadline);
  EXPECT_EQ(o.exit_code, 128 + SIGTERM) << o.err;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"scroller-run.gif"});
  EXPECT_TRUE(hardening::playable(dir.path() / "scroller-run.gif"));
}

// nohup: the hangup it ignores stays ignored; the run goes on until a stop it takes.
TEST(StopSignals, IgnoredByWhoeverStartedTheRunStayIgnored) {
  if (!fs::exists("/usr/bin/nohup")) GTEST_SKIP() << "no nohup";
  testkit::TempDir dir;
  testkit::RunningProgram run(
      {.program = "/usr/bin/nohup",
       .env = {{"VGADEMO_CLOCK", "real"}, {"VGADEMO_RECORD", (dir.path() / "run.gif").string()}},
       .args = {(testkit::bin_dir() / "picture").string()}});
  for (int i = 0; i < 2000 && !hardening::has_temporary(dir.path()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.signal(SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run.signal(SIGTERM);
  const testkit::RunResult o = run.finish(kDeadline);
  EXPECT_EQ(o.exit_code, 128 + SIGTERM) << o.err;
  EXPECT_TRUE(hardening::playable(dir.path() / "run.gif"));
}

TEST(Kill, LeavesNothingUnderTheFinalNameAndATemporaryNameThatSaysWhoseItIs) {
  testkit::TempDir dir;
  auto run = start_recording(dir.path(), "run.gif");
  run->signal(SIGKILL);
  EXPECT_EQ(run->finish(kDeadline).exit_code, 128 + SIGKILL);
  for (const std::string& name : names_in(dir.path())) {
    EXPECT_NE(name, "run.gif");
    EXPECT_TRUE(name.starts_with(".run.gif.vgademo-") && name.ends_with(".tmp")) << name;
  }
}

// ---- descriptors ------------------------------------------------------------------------

TEST(ClosedDescriptors, GetDevNullSoNothingLandsInAnOutput) {
  const std::vector<std::vector<int>> closed = {{0}, {1}, {2}, {0, 1, 2}};
  for (const auto& fds : closed) {
    SCOPED_TRACE(testing::PrintToString(fds));
    testkit::TempDir dir;
    // A run-time error at the end writes its report while both outputs are open.
    dir.write("drive/#mydemo/yot.bmp", std::string(2000, '\x11'));
    fs::copy(testkit::bundled_disk() / "zq", dir.path() / "drive/zq", fs::copy_options::recursive);
    const testkit::RunResult o =
        testkit::run_program({.program = "picture",
                              .env = {{"VGADEMO_SPEED", "max"},
                                      {"VGADEMO_DRIVE_C", (dir.path() / "drive").string()},
                                      {"VGADEMO_SCREENSHOT", (dir.path() / "shot.png").string()},
                                      {"VGADEMO_RECORD", (dir.path() / "run.gif").string()}},
                              .closed_fds = fds},
                             kDeadline);
    EXPECT_EQ(o.exit_code, 100) << o.err;
    EXPECT_TRUE(hardening::playable(dir.path() / "run.gif"));
    EXPECT_EQ(testkit::read_png(dir.path() / "shot.png").width, 320);
  }
}

TEST(ClosedStderrPipe, NeverChangesTheExitCode) {
  testkit::TempDir dir;
  const std::pair<std::map<std::string, std::string>, int> cases[] = {
      {{{"VGADEMO_DRIVE_C", dir.path().string()}}, 3},  // no picture folder: a report
      {{{"VGADEMO_SPEED", "fast"}}, 64},
      {{{"VGADEMO_SPEED", "max"}}, 0},
  };
  for (const auto& [env, code] : cases) {
    SCOPED_TRACE(code);
    const testkit::RunResult o = testkit::run_program(
        {.program = "picture", .env = env, .stderr_to_closed_pipe = true}, kDeadline);
    EXPECT_EQ(o.exit_code, code);
  }
}

// ---- memory -------------------------------------------------------------------------------

TEST(OutOfMemory, EndsWith70InOneLineAndNoTemporaryFile) {
  testkit::Machine m;
  testkit::TempDir dir;
  auto s = m.settings;
  s.screenshot = dir.path() / "shot.png";
  s.record = dir.path() / "run.gif";
  const int code = platform::run_with(s, "test", [] {
    int16_t driver = platform::graph::Detect, mode = 0;
    platform::graph::InitGraph(driver, mode, "");
    platform::core::clock().wait(platform::core::kSecond / 10);
    throw std::bad_alloc();
  });
  EXPECT_EQ(code, 70);
  EXPECT_EQ(m.console.err(), "vgademo: out of memory\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
}

// A misspelt setting's name of any length, under a small address space that the same
// run without it passes in: the warning and the run, or out of memory and 70; never an
// abort. As the program and as the command.
TEST(OutOfMemory, AHugeMisspeltSettingsNameIsWarnedOfOrOutOfMemory) {
  constexpr long kLimit = 20000L << 10;  // ulimit -v 20000
  // 128 KB with its value: the most one variable of an environment can hold.
  const std::string name = "VGADEMO_" + std::string((128 << 10) - 16, 'S');
  const std::pair<const char*, std::vector<std::string>> runs[] = {
      {"dots", {}}, {"vgademo", {"dots", "--headless"}}};
  for (const auto& [program, args] : runs) {
    SCOPED_TRACE(program);
    const auto run = [&](std::map<std::string, std::string> env) {
      env["VGADEMO_SPEED"] = "max";
      return testkit::run_program(
          {.program = program, .env = env, .args = args, .memory_limit = kLimit}, kDeadline);
    };
    if (run({}).exit_code != 0)
      GTEST_SKIP() << "this build wants more address space (a sanitizer's)";
    const testkit::RunResult o = run({{name, "1"}});
    ASSERT_FALSE(o.timed_out);
    EXPECT_TRUE(o.exit_code == 0 || o.exit_code == 70) << o.exit_code;
    if (o.exit_code == 70) {
      EXPECT_TRUE(o.err.ends_with("vgademo: out of memory\n")) << o.err.substr(0, 200);
    } else {
      EXPECT_TRUE(o.err.starts_with("vgademo: warning: VGADEMO_SSS")) << o.err.substr(0, 200);
      EXPECT_NE(o.err.find("did you mean VGADEMO_"), std::string::npos);
    }
  }
}

// Under ulimit -v, from the least address space the program starts in upward: wherever
// an allocation fails, the run ends with one line (70, or 74 for an output that could
// not be written), never by a signal, and leaves no temporary file.
TEST(OutOfMemory, UnderAnAddressSpaceLimitEveryRunEndsInOneLine) {
  testkit::TempDir dir;
  const auto run = [&](long limit) {
    return testkit::run_program({.program = "scroller",
                                 .env = {{"VGADEMO_SPEED", "max"},
                                         {"VGADEMO_SCREENSHOT", (dir.path() / "shot.png").string()},
                                         {"VGADEMO_RECORD", (dir.path() / "run.gif").string()}},
                                 .memory_limit = limit},
                                kDeadline);
  };
  // Below the least the loader and the language run-time need, nothing of ours runs
  // (127, or 134 when the run-time cannot make its emergency exception store).
  const auto ours_runs = [&](long limit) {
    const int code = run(limit).exit_code;
    return code != 127 && code != 134;
  };
  long low = 4L << 20, high = 1L << 30;
  if (!ours_runs(high)) GTEST_SKIP() << "this build wants more address space (a sanitizer's)";
  while (high - low > 16 << 10) {
    const long mid = (low + high) / 2;
    (ours_runs(mid) ? high : low) = mid;
  }
  std::set<int> codes;
  for (long extra = 0; extra <= 2L << 20; extra += 128 << 10) {
    SCOPED_TRACE(high + extra);
    const testkit::RunResult o = run(high + extra);
    codes.insert(o.exit_code);
    EXPECT_TRUE(o.exit_code == 0 || o.exit_code == 70 || o.exit_code == 74) << o.exit_code;
    if (o.exit_code != 0) {
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
    EXPECT_FALSE(hardening::has_temporary(dir.path()));
  }
  EXPECT_TRUE(codes.contains(0)) << "enough memory was never reached";
  EXPECT_GT(codes.size(), 1u) << "no limit made an allocation of ours fail";
}

}  // namespace

namespace {

// ---- a terminal ---------------------------------------------------------------------------

TEST(OnATerminal, EachOutputEndsWithOneLineOfItsNameAndSize) {
  if (!std::filesystem::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1) for a terminal";
  testkit::TempDir dir;
  const std::string shot = (dir.path() / "shot.png").string();
  const std::string gif = (dir.path() / "run.gif").string();
  const testkit::RunResult o = testkit::run_program(
      {.program = "/usr/bin/script",
       .env = {{"VGADEMO_SPEED", "max"}, {"VGADEMO_SCREENSHOT", shot}, {"VGADEMO_RECORD", gif}},
       .args = {"-qec", (testkit::bin_dir() / "dots").string(),
                (dir.path() / "typescript").string()}},
      kDeadline);
  ASSERT_EQ(o.exit_code, 0) << o.out;
  const std::string line_of_gif =
      "\r\x1B[K"
      "vgademo: wrote " +
      gif + " (";
  EXPECT_NE(o.out.find(line_of_gif), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\r\nvgademo: wrote " + shot + " ("), std::string::npos) << o.out;
  EXPECT_TRUE(o.out.ends_with(" KB)\r\n")) << o.out;
}

}  // namespace
