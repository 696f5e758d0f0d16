// The video's encoder as an attacker or a broken install would have it: another user
// swapping the temporary name for a link, ffmpeg programs that hang or lie, and a process
// limit that lets no thread or child start. Each run ends in seconds, one line, nothing
// kept that should not be, nobody else's file touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using hardening::names_in;

constexpr std::chrono::seconds kDeadline{60};
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kNobody = "65534";

bool can_be_another_user() {
  return ::geteuid() == 0 && fs::exists(kSetpriv);
}

// `args` run as the unprivileged user, by setpriv.
std::vector<std::string> as_nobody(const std::vector<std::string>& args) {
  std::vector<std::string> all{"--reuid", kNobody, "--regid", kNobody, "--clear-groups"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

bool one_line(const std::string& err) {
  return !err.empty() && err.find('\n') == err.size() - 1;
}

// ---- another user swaps the temporary name ---------------------------------------------

class SwappedTemporaryName : public testing::TestWithParam<std::string> {};

// The folder takes anyone's files (no sticky bit); the victim lies in a folder only root
// may enter. The swapper, as another user, replaces each temporary name it sees with a
// link to the victim, over and over.
TEST_P(SwappedTemporaryName, NeverLetsTheVideoIntoTheLinksTarget) {
  if (!can_be_another_user()) GTEST_SKIP() << "needs root and setpriv";
  if (!hardening::have("ffmpeg")) GTEST_SKIP() << "no ffmpeg here";
  testkit::TempDir dir;
  const fs::path shared = dir.path() / "shared", own = dir.path() / "own";
  fs::create_directory(shared);
  fs::create_directory(own);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(shared.c_str(), 0777);
  ::chmod(own.c_str(), 0700);
  const fs::path victim = dir.write("own/victim", "the victim's bytes");
  const std::string file = "run." + GetParam();
  const std::string swapper =
      "while :; do for f in \"$0\"/.*.tmp; do"
      " [ -f \"$f\" ] && [ ! -L \"$f\" ] || continue;"
      " ln -sfn \"$1\" \"$0/.swap\" && mv -f \"$0/.swap\" \"$f\" && : > \"$0/swapped\";"
      " done; done";
  testkit::RunningProgram swapping(
      {.program = kSetpriv,
       .args = as_nobody({"/bin/sh", "-c", swapper, shared.string(), victim.string()})});
  // The picture on the real clock: 3 s for the swapper to find the name.
  const testkit::RunResult o = testkit::run_program(
      {.program = "picture",
       .env = {{"VGADEMO_RECORD", (shared / file).string()},
               {"VGADEMO_CLOCK", "real"},
               {"VGADEMO_TIME", "12:00:00.00"}}},
      kDeadline);
  swapping.signal(SIGKILL);
  swapping.finish(kDeadline);
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(testkit::read_file(victim), "the victim's bytes");
  EXPECT_FALSE(fs::is_symlink(shared / file)) << "the final name is the attacker's link";
  ASSERT_TRUE(fs::exists(shared / "swapped")) << "the swapper never found the name";
  EXPECT_EQ(o.exit_code, 74) << o.err;
  EXPECT_TRUE(one_line(o.err)) << o.err;
  EXPECT_NE(o.err.find("replaced"), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Encoder, SwappedTemporaryName, testing::Values("mp4", "webm", "mkv"));

// ---- fake ffmpeg programs ----------------------------------------------------------------

struct Fake {
  std::string name;
  std::string script;  // the fake ffmpeg: /bin/sh; its output is /proc/self/fd/3
  int stops = 0;       // SIGTERMs sent to the run, once it records
  int code = 0;
  bool kept = false;   // the video stays under its name
};

void PrintTo(const Fake& f, std::ostream* os) {
  *os << f.name;
}

class FakeFfmpeg : public testing::TestWithParam<Fake> {};

// Each run ends within seconds of the deadline (5 s without progress) or of its signals,
// with the promised code, one line, no temporary file and nothing left running.
TEST_P(FakeFfmpeg, EndsTheRunWithinSecondsAndKeepsNothingHalfMade) {
  const Fake& f = GetParam();
  testkit::TempDir dir;
  const fs::path bin = dir.path() / "bin", out = dir.path() / "out";
  fs::create_directory(bin);
  fs::create_directory(out);
  dir.write("bin/ffmpeg", "#!/bin/sh\n" + f.script + "\n");
  ::chmod((bin / "ffmpeg").c_str(), 0755);
  std::map<std::string, std::string> env{{"PATH", bin.string() + ":/usr/bin:/bin"},
                                         {"VGADEMO_RECORD", (out / "run.mp4").string()},
                                         {"VGADEMO_TIME", "12:00:00.00"},
                                         {"FAKE_DIR", dir.path().string()}};
  // Signals go to a scroller on the real clock (36 s), while it records.
  if (f.stops > 0) env["VGADEMO_CLOCK"] = "real";
  if (f.stops == 0) env["VGADEMO_SPEED"] = "max";
  testkit::RunningProgram run({.program = f.stops > 0 ? "scroller" : "dots", .env = env});
  const auto started = std::chrono::steady_clock::now();
  if (f.stops > 0) std::this_thread::sleep_for(std::chrono::milliseconds(700));
  for (int i = 0; i < f.stops; ++i) {
    run.signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  const testkit::RunResult o = run.finish(kDeadline);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(o.exit_code, f.code) << o.err;
  // Two stops end it at once, before the 5 s deadline; one stop well before the scroller's
  // 36 s (with room for a sanitizer build on a busy machine); no stop only within kDeadline.
  if (f.stops > 1) {
    EXPECT_LT(seconds, 4.0) << o.err;
  } else if (f.stops == 1) {
    EXPECT_LT(seconds, 25.0) << o.err;
  }
  if (f.kept) {
    EXPECT_EQ(names_in(out), std::vector<std::string>{"run.mp4"});
    EXPECT_EQ(o.err, "");
  } else {
    EXPECT_EQ(names_in(out), std::vector<std::string>{}) << o.err;
    EXPECT_TRUE(one_line(o.err)) << o.err;
  }
  // What the fake left behind went with its process group.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string left = testkit::read_file(dir.path() / "left");
  if (!left.empty()) {
    const pid_t pid = std::stoi(left);
    // Gone, or a zombie waiting for whoever reaps orphans here.
    const fs::path stat = "/proc/" + std::to_string(pid) + "/stat";
    EXPECT_TRUE(::kill(pid, 0) != 0 ||
                (fs::exists(stat) && testkit::read_file(stat).find(") Z") != std::string::npos))
        << "the fake's child still runs";
    ::kill(pid, SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Encoder, FakeFfmpeg,
    testing::Values(
        Fake{"NeverReads", "exec sleep 300", 0, 74},
        Fake{"NeverReadsTwoStops", "exec sleep 300", 2, 128 + SIGTERM},
        Fake{"NeverExits", "cat >/dev/null; exec sleep 300", 0, 74},
        Fake{"NeverExitsOneStop", "cat >/dev/null; exec sleep 300", 1, 128 + SIGTERM},
        Fake{"NeverExitsTwoStops", "cat >/dev/null; exec sleep 300", 2, 128 + SIGTERM},
        Fake{"ExitsWellHavingWrittenNothing", "cat >/dev/null; exit 0", 0, 74},
        // Busy (its CPU time grows) without a word, without taking input or without its
        // file growing, for longer than the deadline: slow, not stuck, and waited for.
        Fake{"SlowToStart",
             "exec /bin/bash -c 'while [ $SECONDS -lt 7 ]; do :; done; cat >/dev/null; printf v "
             ">/proc/self/fd/3'",
             0, 0, true},
        Fake{"SlowToEnd",
             "exec /bin/bash -c 'cat >/dev/null; while [ $SECONDS -lt 7 ]; do :; done; printf v "
             ">/proc/self/fd/3'",
             0, 0, true},
        Fake{"SlowToEndTwoStops", "exec /bin/bash -c 'cat >/dev/null; while :; do :; done'", 2,
             128 + SIGTERM},
        // Stopped, it does nothing at all: stuck.
        Fake{"StoppedAtTheEnd", "cat >/dev/null; kill -STOP $$", 0, 74},
        Fake{"ItsChildKeepsStderrOpen",
             "sleep 300 & echo $! > \"$FAKE_DIR/left\"; cat >/dev/null; printf v >/proc/self/fd/3",
             0, 0, true}),
    [](const testing::TestParamInfo<Fake>& info) { return info.param.name; });

// ---- what ffmpeg is given and what it is sent ----------------------------------------

// Descriptors the run was started with, not close-on-exec (a parent's open files), stay
// with the run: ffmpeg sees stdin, stdout, stderr and its output only.
TEST(Encoder, FfmpegHoldsOnlyItsOwnDescriptors) {
  testkit::TempDir dir;
  const fs::path bin = dir.path() / "bin", out = dir.path() / "out";
  fs::create_directory(bin);
  fs::create_directory(out);
  dir.write("inherited", "a parent's file");
  dir.write("bin/ffmpeg",
            "#!/bin/sh\ncat >/dev/null\nls /proc/$$/fd > \"$FAKE_DIR/fds\"\n"
            "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$FAKE_DIR/targets\"\n"
            "printf v >/proc/self/fd/3\n");
  ::chmod((bin / "ffmpeg").c_str(), 0755);
  const testkit::RunResult o = testkit::run_program(
      {.program = "/bin/sh",
       .env = {{"PATH", bin.string() + ":/usr/bin:/bin"},
               {"VGADEMO_RECORD", (out / "run.mp4").string()},
               {"VGADEMO_SPEED", "max"},
               {"VGADEMO_TIME", "12:00:00.00"},
               {"FAKE_DIR", dir.path().string()}},
       .args = {"-c", "exec 4<\"$1\" 7<\"$1\" 9<\"$1\"; exec \"$0\"",
                (testkit::bin_dir() / "dots").string(), (dir.path() / "inherited").string()}},
      kDeadline);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  const std::string targets = testkit::read_file(dir.path() / "targets");
  ASSERT_FALSE(targets.empty()) << "the fake never ran: " << o.err;
  EXPECT_EQ(targets.find("inherited"), std::string::npos) << targets;
  EXPECT_NE(targets.find("run.mp4"), std::string::npos) << "its output: " << targets;
  for (const char* fd : {"4\n", "7\n", "9\n"})
    EXPECT_EQ(("\n" + testkit::read_file(dir.path() / "fds")).find(std::string("\n") + fd),
              std::string::npos)
        << fd;
}

// ---- the child's process group ---------------------------------------------------------

// A stranger that takes ffmpeg's PID once ffmpeg is reaped, and leads a group of its own,
// is never signalled: in a PID namespace of the probe's own, where the next PID is chosen.
TEST(Encoder, AReapedChildsGroupIsNeverSignalled) {
  if (!hardening::can_unshare()) GTEST_SKIP() << "needs root and unshare";
  const testkit::RunResult o = testkit::run_program(
      {.program = hardening::kUnshare,
       .args = {"-p", "-f", "--mount-proc", "--propagation", "private", VGADEMO_GROUP_PROBE}},
      kDeadline);
  if (o.exit_code == 2 || o.out.empty())
    GTEST_SKIP() << "no PID namespace here: " << o.out << o.err;
  EXPECT_EQ(o.out, "spared\n") << o.err;
  EXPECT_EQ(o.exit_code, 0);
}

// ---- a process limit ------------------------------------------------------------------

// As an unprivileged user (root is not held to the limit), with room for no child, or
// for ffmpeg but not the thread that feeds it: 74 in one line, no file, no zombie.
TEST(ProcessLimit, LetsNoThreadOrChildStartAndLeavesNothing) {
  if (!can_be_another_user()) GTEST_SKIP() << "needs root and setpriv";
  if (!hardening::have("ffmpeg")) GTEST_SKIP() << "no ffmpeg here";
  // Orphans come to this process, so one left unreaped by the run is seen here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const int limit : {1, 2, 3}) {
    SCOPED_TRACE(limit);
    testkit::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const fs::path video = dir.path() / "run.mp4";
    const testkit::RunResult o = testkit::run_program(
        {.program = kSetpriv,
         // A sanitizer build's leak check needs a thread of its own, which the limit denies.
         .env = {{"VGADEMO_RECORD", video.string()},
                 {"VGADEMO_SPEED", "max"},
                 {"VGADEMO_TIME", "12:00:00.00"},
                 {"ASAN_OPTIONS", "detect_leaks=0"}},
         .args = as_nobody({"/bin/bash", "-c", "ulimit -u \"$1\" && exec \"$0\"",
                            (testkit::bin_dir() / "dots").string(), std::to_string(limit)})},
        kDeadline);
    ASSERT_FALSE(o.timed_out);
    EXPECT_EQ(o.exit_code, 74) << o.err;
    EXPECT_TRUE(one_line(o.err)) << o.err;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{}) << o.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0) << "a child of the run was left behind";
  }
}

}  // namespace
