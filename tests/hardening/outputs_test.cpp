// Screenshots and recordings are never left half-written: when the disk fills or the
// folder goes while the program runs, no file stands under the final name, no temporary
// one is left behind, stderr says why and the run ends with 74. The video encoder is
// started without a shell: an output name full of shell syntax is just a name. A display
// that cannot be reached ends the run at once with 74 too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kDeadline{60};

using hardening::names_in;

bool have_ffmpeg() {
  return hardening::have("ffmpeg");
}

struct Output {
  std::string name;
  std::string variable;  // VGADEMO_SCREENSHOT or VGADEMO_RECORD
  std::string file;
  std::string says;  // what stderr's line begins with
};

void PrintTo(const Output& o, std::ostream* os) {
  *os << o.name;
}

const Output kOutputs[] = {
    {"Screenshot", "VGADEMO_SCREENSHOT", "shot.png", "vgademo: screenshot: "},
    {"Gif", "VGADEMO_RECORD", "run.gif", "vgademo: recording: "},
    {"Mp4", "VGADEMO_RECORD", "run.mp4", "vgademo: recording: "},
    {"Webm", "VGADEMO_RECORD", "run.webm", "vgademo: recording: "},
    {"Mkv", "VGADEMO_RECORD", "run.mkv", "vgademo: recording: "},
};

class OutputFails : public testing::TestWithParam<Output> {
 protected:
  void SetUp() override {
    const bool video = !GetParam().file.ends_with(".png") && !GetParam().file.ends_with(".gif");
    if (video && !have_ffmpeg()) GTEST_SKIP() << "no ffmpeg here";
  }
  std::map<std::string, std::string> env_for(const fs::path& dir) const {
    return {{"VGADEMO_SPEED", "max"},
            {"VGADEMO_TIME", "12:00:00.00"},
            {GetParam().variable, (dir / GetParam().file).string()}};
  }
  void expect_failed_cleanly(const testkit::RunResult& o, const fs::path& dir) const {
    ASSERT_FALSE(o.timed_out);
    EXPECT_EQ(o.exit_code, 74) << o.err;
    EXPECT_TRUE(o.err.starts_with(GetParam().says)) << o.err;
    EXPECT_NE(o.err.find(GetParam().file), std::string::npos) << o.err;
    EXPECT_EQ(o.err.back(), '\n');
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    EXPECT_EQ(names_in(dir), std::vector<std::string>{}) << "left behind";
  }
};

TEST_P(OutputFails, WhenTheDiskFills) {
  testkit::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  const testkit::RunResult o = testkit::run_program(
      {.program = "picture", .env = env_for(out), .file_size_limit = 2048}, kDeadline);
  expect_failed_cleanly(o, out);
}

TEST_P(OutputFails, WhenTheFolderGoesDuringTheRun) {
  testkit::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  // On the real clock the picture is held for 3 s of real time. A recording's temporary
  // file appears as the run starts; a screenshot is only written as graphics close, so a
  // recording elsewhere shows that run has begun. The folder goes once it has.
  auto env = env_for(out);
  env["VGADEMO_CLOCK"] = "real";
  const bool screenshot = GetParam().variable == "VGADEMO_SCREENSHOT";
  if (screenshot) env["VGADEMO_RECORD"] = (dir.path() / "beside.gif").string();
  testkit::RunningProgram child({.program = "picture", .env = env});
  const fs::path watched = screenshot ? dir.path() : out;
  const auto begun = [&] {
    for (const auto& n : names_in(watched))
      if (n.find(".vgademo-") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 2000 && !begun(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(begun()) << "the run never started its recording";
  fs::remove_all(out);
  const testkit::RunResult o = child.finish(kDeadline);
  expect_failed_cleanly(o, out);
  std::vector<std::string> left = names_in(dir.path());
  std::erase(left, "beside.gif");
  EXPECT_EQ(left, std::vector<std::string>{}) << "left behind";
  EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputFails, testing::ValuesIn(kOutputs),
                         [](const testing::TestParamInfo<Output>& info) {
                           return info.param.name;
                         });

TEST(VideoEncoder, IsStartedWithoutAShell) {
  if (!have_ffmpeg()) GTEST_SKIP() << "no ffmpeg here";
  testkit::TempDir dir;
  const std::string name = "a;touch PWNED1 & $(touch PWNED2) `touch PWNED3` 'q\" |x>y<z*.mp4";
  const testkit::RunResult o = testkit::run_program(
      {.program = "picture",
       .env = {{"VGADEMO_SPEED", "max"}, {"VGADEMO_RECORD", (dir.path() / name).string()}},
       .cwd = dir.path()},
      kDeadline);
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
  EXPECT_GT(fs::file_size(dir.path() / name), 1000u);
}

}  // namespace

namespace {

// A display that cannot be reached ends the run at once with 74, naming it; SDL's
// stand-in drivers (no display at all) are taken only when the user names one.
TEST(Display, OneThatCannotBeReachedEndsTheRunAtOnceWith74) {
  if (platform::why_no_window().starts_with("this build has no window"))
    GTEST_SKIP() << "built without the window";
  testkit::TempDir runtime;
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    int code;
    const char* says;  // in stderr
  };
  std::vector<Case> cases = {
      {"a stale DISPLAY", {{"DISPLAY", ":9876"}}, 74, "DISPLAY=:9876"},
      {"a missing Wayland socket",
       {{"WAYLAND_DISPLAY", "vgademo-no-such-socket"}, {"XDG_RUNTIME_DIR", runtime.path()}},
       74,
       "WAYLAND_DISPLAY=vgademo-no-such-socket"},
      {"SDL's dummy driver, named", {{"DISPLAY", ":9876"}, {"SDL_VIDEODRIVER", "dummy"}}, 0, ""},
  };
  // Both named, as a desktop with X beside Wayland does, and only X there: X it is (an X
  // server of the test's own).
  const testkit::VirtualDisplay x(640, 480);
  if (x.ok() && platform::display_available()) {
    cases.push_back({"a display beside a stale Wayland socket",
                     {{"DISPLAY", x.name()},
                      {"WAYLAND_DISPLAY", "vgademo-no-such-socket"},
                      {"XDG_RUNTIME_DIR", runtime.path()}},
                     0,
                     ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto env = c.env;
    env["VGADEMO_DISPLAY"] = "window";
    env["VGADEMO_CLOCK"] = "virtual";
    const testkit::RunResult r = testkit::run_program({.program = "dots", .env = env}, kDeadline);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (c.code != 0) {
      EXPECT_LT(r.seconds, 5) << "not at once";
      EXPECT_TRUE(r.err.starts_with("vgademo: cannot open a window")) << r.err;
      // And the way out.
      EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
