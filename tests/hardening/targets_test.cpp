// Where outputs go: a target that is not a regular file is refused before the run and
// left as it is (a FIFO, a directory, a link, a device in a private /dev); the same path
// for the screenshot and the recording is refused; links planted at temporary names are
// never written through; names of any legal length work; names that look like URLs or
// options stay local files; a nearly full disk ends with 74 and the cause.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/screen/capture/output_file.h"
#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using hardening::can_unshare;
using hardening::kUnshare;
using hardening::names_in;

constexpr std::chrono::seconds kDeadline{60};

std::map<std::string, std::string> quick(std::map<std::string, std::string> env) {
  env["VGADEMO_SPEED"] = "max";
  env["VGADEMO_TIME"] = "12:00:00.00";
  return env;
}

testkit::RunResult in_own_mounts(const std::string& script, const std::string& program,
                                 const std::vector<std::string>& args = {}) {
  return hardening::in_own_mounts(script, program, args, quick({}), kDeadline);
}

void expect_one_line_refusal(const testkit::RunResult& o, const std::string& names) {
  ASSERT_FALSE(o.timed_out);
  EXPECT_EQ(o.exit_code, 64) << o.err;
  EXPECT_TRUE(o.err.starts_with("vgademo: VGADEMO_")) << o.err;
  EXPECT_NE(o.err.find(names), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
}

// ---- odd targets ----------------------------------------------------------------------

enum class Odd { fifo, directory, link_to_a_file, dangling_link };

struct OddTarget {
  std::string name;
  Odd odd;
  std::string variable;
  std::string file;
};

void PrintTo(const OddTarget& t, std::ostream* os) {
  *os << t.name;
}

class OddTargets : public testing::TestWithParam<OddTarget> {};

TEST_P(OddTargets, AreRefusedBeforeTheRunAndLeftAsTheyAre) {
  const OddTarget& t = GetParam();
  testkit::TempDir dir;
  const fs::path out = dir.path() / "out", at = out / t.file;
  const fs::path victim = dir.path() / "victim";
  fs::create_directory(out);
  dir.write("victim", "the victim's bytes");
  switch (t.odd) {
    case Odd::fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      break;
    case Odd::directory:
      fs::create_directory(at);
      break;
    case Odd::link_to_a_file:
      fs::create_symlink(victim, at);
      break;
    case Odd::dangling_link:
      fs::remove(victim);
      fs::create_symlink(victim, at);
      break;
  }
  const auto before = fs::symlink_status(at).type();
  const testkit::RunResult o = testkit::run_program(
      {.program = "dots", .env = quick({{t.variable, at.string()}})}, kDeadline);
  expect_one_line_refusal(o, platform::core::printable(at.string()));
  EXPECT_EQ(fs::symlink_status(at).type(), before);
  EXPECT_EQ(names_in(out), std::vector<std::string>{t.file});
  if (t.odd == Odd::directory) {
    EXPECT_TRUE(fs::is_empty(at));
  } else if (t.odd == Odd::dangling_link) {
    EXPECT_FALSE(fs::exists(victim));
  } else if (t.odd == Odd::link_to_a_file) {
    EXPECT_EQ(testkit::read_file(victim), "the victim's bytes");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OddTargets,
    testing::Values(
        OddTarget{"ScreenshotOnAFifo", Odd::fifo, "VGADEMO_SCREENSHOT", "a.png"},
        OddTarget{"RecordingOnAFifo", Odd::fifo, "VGADEMO_RECORD", "a.gif"},
        OddTarget{"ScreenshotOnADirectory", Odd::directory, "VGADEMO_SCREENSHOT", "a.png"},
        OddTarget{"RecordingOnALink", Odd::link_to_a_file, "VGADEMO_RECORD", "a.gif"},
        OddTarget{"ScreenshotOnALink", Odd::link_to_a_file, "VGADEMO_SCREENSHOT", "a.png"},
        OddTarget{"ScreenshotOnADanglingLink", Odd::dangling_link, "VGADEMO_SCREENSHOT", "a.png"},
        OddTarget{"ItsNameQuoted", Odd::fifo, "VGADEMO_SCREENSHOT", "a\x1B[2J\n.png"}),
    [](const testing::TestParamInfo<OddTarget>& info) { return info.param.name; });

TEST(Targets, TheScreenshotAndTheRecordingOnOnePathAreRefused) {
  testkit::TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"x.gif", "x.gif"}, {"./x.gif", "x.gif"}, {"sub/../x.gif", "x.gif"}};
  fs::create_directory(dir.path() / "sub");
  for (const auto& [shot, record] : cases) {
    SCOPED_TRACE(shot + " and " + record);
    const testkit::RunResult o = testkit::run_program(
        {.program = "dots",
         .env = quick({{"VGADEMO_SCREENSHOT", shot}, {"VGADEMO_RECORD", record}}),
         .cwd = dir.path()},
        kDeadline);
    expect_one_line_refusal(o, "VGADEMO_SCREENSHOT");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"sub"});
  }
}

TEST(Targets, AFolderThatIsAFileIsRefused) {
  testkit::TempDir dir;
  dir.write("file", "");
  for (const char* variable : {"VGADEMO_SCREENSHOT", "VGADEMO_RECORD"}) {
    SCOPED_TRACE(variable);
    const testkit::RunResult o = testkit::run_program(
        {.program = "dots", .env = quick({{variable, (dir.path() / "file" / "x.gif").string()}})},
        kDeadline);
    expect_one_line_refusal(o, "file/x.gif");
  }
}

// A read-only folder, in a mount namespace of the run's own: the run ends at once with
// 74, so the recording beside it is never begun.
TEST(Targets, AFolderThatTakesNoFileEndsTheRunAtOnce) {
  if (!can_unshare()) GTEST_SKIP() << "needs root and unshare";
  testkit::TempDir dir;
  fs::create_directory(dir.path() / "ro");
  const std::string script =
      "mount -t tmpfs -o ro,size=16k vgademo-test \"$1/ro\" || exit 77; "
      "VGADEMO_SCREENSHOT=\"$1/ro/x.png\" VGADEMO_RECORD=\"$1/beside.gif\" \"$0\"; "
      "echo \"exit=$?\"; ls -A \"$1\"";
  const testkit::RunResult o = in_own_mounts(script, "picture", {dir.path().string()});
  if (o.exit_code == 77 || (o.exit_code != 0 && o.out.empty()))
    GTEST_SKIP() << "no tmpfs can be mounted here: " << o.err;
  EXPECT_EQ(o.out, "exit=74\nro\n");
  EXPECT_EQ(o.err, "vgademo: screenshot: cannot write " + (dir.path() / "ro/x.png").string() +
                       ": Read-only file system\n");
}

// Device targets in a private mount namespace over a throwaway /dev: nothing of the
// host's /dev is ever touched (the program only runs once /dev is a fresh tmpfs).
TEST(Targets, ADeviceIsRefusedAndLeftAsItIs) {
  if (!can_unshare()) GTEST_SKIP() << "needs root and unshare";
  const std::string script =
      "mount -t tmpfs -o size=64k vgademo-test /dev || exit 77; "
      "test \"$(stat -f -c %T /dev)\" = tmpfs || exit 77; "
      "mknod -m 666 /dev/null c 1 3 || exit 77; "
      "for v in VGADEMO_SCREENSHOT VGADEMO_RECORD; do "
      "  env \"$v=/dev/null\" \"$0\"; echo \"exit=$?\"; stat -c %F /dev/null; "
      "done; ls -A /dev";
  const testkit::RunResult o = in_own_mounts(script, "dots");
  if (o.exit_code != 0) GTEST_SKIP() << "no private mount namespace here: " << o.err;
  EXPECT_EQ(o.out, "exit=64\ncharacter special file\nexit=64\ncharacter special file\nnull\n");
  EXPECT_NE(o.err.find("/dev/null', which is a device"), std::string::npos) << o.err;
}

// ---- temporary names ------------------------------------------------------------------

// In this process, so the names a writer of this process might have picked are known:
// links to a victim sit at each; the victim is unchanged and the outputs are whole.
TEST(TemporaryNames, ALinkPlantedThereIsNeverWrittenThrough) {
  testkit::Machine m;
  testkit::TempDir dir;
  const fs::path victim = dir.write("victim", "the victim's bytes");
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  const std::string pid = std::to_string(::getpid());
  for (const char* name : {"shot.png", "run.gif"}) {
    const std::string n = name;
    for (const std::string& planted :
         {n + ".tmp-" + pid, n + ".tmp", "." + n + ".tmp", n + ".tmp-" + pid + ".log",
          "." + n + ".vgademo-" + pid + ".tmp"})
      fs::create_symlink(victim, out / planted);
  }
  auto s = m.settings;
  s.screenshot = out / "shot.png";
  s.record = out / "run.gif";
  const int code = platform::run_with(s, "test", [] {
    int16_t driver = platform::graph::Detect, mode = 0;
    platform::graph::InitGraph(driver, mode, "");
    platform::graph::PutPixel(1, 2, 3);
    platform::core::clock().wait(platform::core::kSecond / 10);
  });
  EXPECT_EQ(code, 0) << m.console.err();
  EXPECT_EQ(testkit::read_file(victim), "the victim's bytes");
  EXPECT_EQ(testkit::read_png(out / "shot.png").at(1, 2), 3);
  EXPECT_TRUE(hardening::playable(out / "run.gif"));
  EXPECT_EQ(names_in(out).size(), 12u) << "the planted links stay, nothing else is left";
}

TEST(TemporaryNames, TwoWritersOfOneTargetNeverShareOne) {
  testkit::TempDir dir;
  const fs::path target = dir.path() / "shot.png";
  platform::screen::OutputFile a(target), b(target);
  EXPECT_NE(a.temporary(), b.temporary());
  std::fputs("a", a.stream());
  std::fputs("b", b.stream());
  a.commit();
  b.commit();
  EXPECT_EQ(testkit::read_file(target), "b");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shot.png"});
}

// Each the first process of a PID namespace of its own, so both have the same PID.
TEST(TemporaryNames, TwoRunsInTwoPidNamespacesNeverShareOne) {
  if (!can_unshare()) GTEST_SKIP() << "needs root and unshare";
  if (testkit::run_program({.program = kUnshare, .args = {"-p", "-f", "/bin/true"}}).exit_code != 0)
    GTEST_SKIP() << "no PID namespaces here";
  testkit::TempDir dir;
  const fs::path gif = dir.path() / "run.gif";
  std::vector<std::unique_ptr<testkit::RunningProgram>> runs;
  for (int i = 0; i < 2; ++i)
    runs.push_back(std::make_unique<testkit::RunningProgram>(
        testkit::Launch{.program = kUnshare,
                        // On the real clock the two runs overlap for their 3 s.
                        .env = quick({{"VGADEMO_RECORD", gif.string()}, {"VGADEMO_CLOCK", "real"}}),
                        .args = {"-p", "-f", (testkit::bin_dir() / "picture").string()}}));
  for (auto& run : runs) {
    const testkit::RunResult o = run->finish(kDeadline);
    EXPECT_EQ(o.exit_code, 0) << o.err;
  }
  EXPECT_TRUE(hardening::playable(gif));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"run.gif"});
}

TEST(TemporaryNames, AnyLegalNameWorksHoweverLong) {
  const std::string e_acute = "\xC3\xA9";
  std::string utf8;
  while (utf8.size() + e_acute.size() + 4 <= 255) utf8 += e_acute;
  const std::string names[] = {std::string(251, 'n') + ".png", utf8 + ".png", "-x.png",
                               "\x01\x1B[31m.png"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    testkit::TempDir dir;
    const testkit::RunResult o = testkit::run_program(
        {.program = "dots", .env = quick({{"VGADEMO_SCREENSHOT", (dir.path() / name).string()}})},
        kDeadline);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{name});
  }
}

// Said before the run, not at the rename after it: a name one byte past the folder's limit.
TEST(TemporaryNames, ANameTooLongForTheFolderIsRefusedBeforeTheRun) {
  for (const char* variable : {"VGADEMO_SCREENSHOT", "VGADEMO_RECORD"}) {
    SCOPED_TRACE(variable);
    testkit::TempDir dir;
    const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(name_max, 0);
    const fs::path at = dir.path() / (std::string(name_max - 3, 'n') + ".gif");
    const testkit::RunResult o = testkit::run_program(
        {.program = "dots", .env = quick({{variable, at.string()}})}, kDeadline);
    expect_one_line_refusal(o, "longer than its folder takes");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
  }
}

// ---- names that look like URLs or options ---------------------------------------------

class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  bool reached() const {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c >= 0) ::close(c);
    return c >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(UrlLikeNames, GiveALocalFileOrAClearRefusal) {
  if (!hardening::have("ffmpeg")) GTEST_SKIP() << "no ffmpeg here";
  Listener listener;
  ASSERT_NE(listener.port(), 0);
  const std::string tcp = "tcp://127.0.0.1:" + std::to_string(listener.port());
  struct Name {
    std::string record;
    bool make_folders;  // the folders the name runs through are made, so it is a local path
  };
  const Name names[] = {{"pipe:x.webm", false},
                        {"-x.mp4", false},
                        {"clip:1.mp4", false},
                        {tcp + "/x.mp4", false},
                        {tcp + "/x.mp4", true}};
  // Side by side: each encodes for a second or more.
  std::vector<std::unique_ptr<testkit::TempDir>> dirs;
  std::vector<std::unique_ptr<testkit::RunningProgram>> runs;
  for (const Name& n : names) {
    dirs.push_back(std::make_unique<testkit::TempDir>());
    const fs::path& dir = dirs.back()->path();
    if (n.make_folders) fs::create_directories(dir / fs::path(n.record).parent_path());
    runs.push_back(std::make_unique<testkit::RunningProgram>(testkit::Launch{
        .program = "picture", .env = quick({{"VGADEMO_RECORD", n.record}}), .cwd = dir}));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Name& n = names[i];
    SCOPED_TRACE(n.record + (n.make_folders ? ", folders made" : ""));
    const testkit::RunResult o = runs[i]->finish(kDeadline);
    ASSERT_FALSE(o.timed_out);
    if (o.exit_code == 0) {
      EXPECT_TRUE(hardening::playable(dirs[i]->path() / n.record));
    } else {
      expect_one_line_refusal(o, n.record);
    }
    EXPECT_EQ(o.exit_code, n.record.starts_with("tcp") && !n.make_folders ? 64 : 0);
  }
  EXPECT_FALSE(listener.reached());
}

// ---- a nearly full disk -----------------------------------------------------------------

TEST(FullDisk, AVideoIsNotKeptAndTheRunSaysNoSpace) {
  if (!hardening::have("ffmpeg")) GTEST_SKIP() << "no ffmpeg here";
  if (!can_unshare()) GTEST_SKIP() << "needs root and unshare";
  // The archive of the picture show is about 50 KB, and its mp4 for sharing smaller than
  // the old one: their disks are smaller still.
  for (const auto& [name, size] :
       {std::pair{"x.mp4", "16k"}, std::pair{"x.webm", "128k"}, std::pair{"x.mkv", "16k"}}) {
    SCOPED_TRACE(name);
    testkit::TempDir dir;
    const fs::path small = dir.path() / "small";
    fs::create_directory(small);
    // A small tmpfs, mounted in a namespace of the run's own on a folder of the test.
    const std::string script = std::string("mount -t tmpfs -o size=") + size +
                               " vgademo-test \"$1\" || exit 77; "
                               "VGADEMO_RECORD=\"$1/$2\" \"$0\"; echo \"exit=$?\"; ls -A \"$1\"";
    const testkit::RunResult o = in_own_mounts(script, "picture", {small.string(), name});
    if (o.exit_code == 77 || (o.exit_code != 0 && o.out.empty()))
      GTEST_SKIP() << "no tmpfs can be mounted here: " << o.err;
    EXPECT_EQ(o.out, "exit=74\n") << "nothing left on the disk";
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(name), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
  }
}

// ---- a screenshot to standard output --------------------------------------------------

// Standard output that cannot take the picture: closed, or a file the run writes or reads
// under another setting. Refused before the run, 64, one line; the file as it was.
TEST(StandardOutputScreenshot, IsRefusedWhereStandardOutputIsClosedOrAnotherOutput) {
  struct Case {
    const char* name;
    bool command;         // through vgademo, else the program itself
    const char* stdout_;  // the shell's redirection of the run's standard output
    const char* setting;  // the other output's, onto the file "out" ("": none)
    const char* says;     // in the one line
  };
  const Case cases[] = {
      {"closed", false, ">&-", "", "standard output is open"},
      {"closed, by the command", true, ">&-", "",
       "--screenshot accepts - only when standard "
       "output is open"},
      {"the recording", false, ">>\"$1\"", "VGADEMO_RECORD", "standard output is that file"},
      {"the recording, by the command", true, ">>\"$1\"", "VGADEMO_RECORD",
       "VGADEMO_RECORD accepts a path other than standard output's while --screenshot is -"},
      {"the keys written", false, ">>\"$1\"", "VGADEMO_KEYS_RECORD",
       "standard output is that file"},
      {"the keys played", false, ">>\"$1\"", "VGADEMO_KEYS_PLAY", "standard output is that file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    const fs::path file =
        dir.path() / (std::string(c.setting) == "VGADEMO_RECORD" ? "out.gif" : "out");
    dir.write(file.filename().string(), "as it was");
    auto env = quick({});
    std::vector<std::string> args{
        "-c", std::string("exec \"$0\" \"$2\" \"$3\" \"$4\" ") + c.stdout_,
        (testkit::bin_dir() / (c.command ? "vgademo" : "dots")).string(), file.string()};
    if (c.command) {
      args.insert(args.end(), {"dots", "--screenshot", "-"});
    } else {
      // The program itself takes no arguments: "$2".. stay empty words it would refuse.
      args[1] = std::string("exec \"$0\" ") + c.stdout_;
      env["VGADEMO_SCREENSHOT"] = "-";
    }
    if (*c.setting) env[c.setting] = file.string();
    const testkit::RunResult o =
        testkit::run_program({.program = "/bin/sh", .env = env, .args = args}, kDeadline);
    ASSERT_FALSE(o.timed_out);
    EXPECT_EQ(o.exit_code, 64) << o.err;
    EXPECT_TRUE(o.err.starts_with("vgademo: ")) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    EXPECT_EQ(testkit::read_file(file), "as it was");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{file.filename().string()});
  }
}

}  // namespace
