// Drive C: under a swapper: another process exchanges, in a tight loop, a folder on the
// path or a driver file with a link off the drive or a FIFO (renameat2 RENAME_EXCHANGE,
// so both names always exist). Every open, whichever way the drive is walked, reads the
// drive's own file or is refused: the picture with 5, the driver as no driver at all.
// None reads the outside file, none hangs. And F12's numbered screenshots, taken side by
// side or beside names someone planted: each takes a number of its own, none replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;
namespace graph = platform::graph;

std::string bundled(const char* file) {
  return testkit::read_file(testkit::bundled_disk() / file);
}

// Exchanges `a` and `b` until it goes (or for 30 s at most, should the test die).
class Swapper {
 public:
  // Returns once the first exchange is done.
  Swapper(const fs::path& a, const fs::path& b) {
    int started[2];
    if (::pipe(started) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::alarm(30);
      ::close(started[0]);
      ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
      ::close(started[1]);
      for (;;) ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    }
    ::close(started[1]);
    char byte;
    while (::read(started[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
  }
  ~Swapper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

 private:
  pid_t pid_ = -1;
};

enum class Swapped { folder, driver_file };
enum class For { link_off_the_drive, fifo };

struct Race {
  std::string name;
  Swapped swapped;
  For with;
};

void PrintTo(const Race& r, std::ostream* os) {
  *os << r.name;
}

// A drive whose picture folder and driver file each have a decoy beside them: a link off
// the drive to a file that shows being read (a short picture, a malformed driver), or a
// FIFO.
class RaceOnTheDrive : public testing::TestWithParam<Race> {
 protected:
  void SetUp() override {
    drive_ = root_.path() / "drive";
    root_.write("drive/#mydemo/yot.bmp", bundled("#mydemo/yot.bmp"));
    root_.write("drive/zq/bgi/TRI256.BGI", bundled("zq/bgi/TRI256.BGI"));
    root_.write("outside/yot.bmp", "secret");
    root_.write("outside/TRI256.BGI", "vgademo graphics driver 1\ndriver TRI256\n");
    const bool folder = GetParam().swapped == Swapped::folder;
    real_ = folder ? drive_ / "#mydemo" : drive_ / "zq/bgi/TRI256.BGI";
    decoy_ = folder ? drive_ / "decoy" : drive_ / "zq/bgi/decoy";
    if (GetParam().with == For::fifo)
      ASSERT_EQ(::mkfifo(decoy_.c_str(), 0600), 0);
    else
      fs::create_symlink(folder ? "../outside" : "../../../outside/TRI256.BGI", decoy_);
  }

  testkit::TempDir root_;
  fs::path drive_, real_, decoy_;
};

// In this process, many times over for each walk: the open's outcome, and what it read.
TEST_P(RaceOnTheDrive, EachOpenReadsTheDrivesFileOrIsRefused) {
  // Enough that the swapper wins some (on a busy machine it may take more).
  constexpr int kOpens = 300, kMostOpens = 5000;
  enum Outcome { read_it, refused };
  const bool folder = GetParam().swapped == Swapped::folder;
  const std::string picture_start = bundled("#mydemo/yot.bmp").substr(0, 6);
  testkit::CapturedConsole console;
  Swapper swapper(real_, decoy_);
  testkit::for_each_drive_walk([&] {
    std::set<Outcome> outcomes;
    for (int i = 0; i < kOpens || (i < kMostOpens && !outcomes.contains(refused)); ++i) {
      platform::reset(testkit::headless_settings(drive_));
      Outcome outcome = read_it;
      if (folder) {
        try {
          dos::File f;
          dos::Assign(f, "C:\\#MYDEMO\\yot.bmp");
          dos::Reset(f, 1);
          std::array<char, 6> head{};
          dos::BlockRead(f, head.data(), head.size());
          dos::Close(f);
          ASSERT_EQ(std::string(head.data(), head.size()), picture_start) << "read outside";
        } catch (const platform::core::ProgramExit& e) {
          ASSERT_EQ(e.code, 5);
          outcome = refused;
        }
      } else {
        int16_t driver = graph::InstallUserDriver("tri256", nullptr), mode = 1;
        graph::InitGraph(driver, mode, "c:\\zq\\bgi");
        const int16_t result = graph::GraphResult();
        ASSERT_TRUE(result == graph::grOk || result == graph::grFileNotFound)
            << result << ": read outside";
        if (result != graph::grOk) outcome = refused;
        graph::CloseGraph();
      }
      outcomes.insert(outcome);
    }
    EXPECT_TRUE(outcomes.contains(refused)) << "the swapper never won a race: nothing was tried";
  });
}

// The built program, a few runs side by side with the swapper: each ends well or as
// refused (5 for the picture; for the driver, the BGI line and 1) in time.
TEST_P(RaceOnTheDrive, RunsEndWellOrAsRefused) {
  constexpr int kRuns = 6;
  const bool folder = GetParam().swapped == Swapped::folder;
  Swapper swapper(real_, decoy_);
  std::vector<std::unique_ptr<testkit::RunningProgram>> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.push_back(std::make_unique<testkit::RunningProgram>(
        testkit::Launch{.program = "picture",
                        .env = {{"VGADEMO_DRIVE_C", drive_.string()}, {"VGADEMO_SPEED", "max"}}}));
  for (auto& run : runs) {
    const testkit::RunResult o = run->finish(std::chrono::seconds(20));
    ASSERT_FALSE(o.timed_out) << "hung";
    if (o.exit_code == 0) {
      EXPECT_EQ(o.err, "");
    } else if (folder) {
      EXPECT_EQ(o.exit_code, 5) << o.err;
      EXPECT_EQ(o.err, "Runtime error 005 at PictureMain.\n");
    } else {
      EXPECT_EQ(o.exit_code, 1) << o.err;
      EXPECT_EQ(o.err, testkit::kNoGraphicsLine);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, RaceOnTheDrive,
    testing::Values(Race{"FolderForALinkOffTheDrive", Swapped::folder, For::link_off_the_drive},
                    Race{"FolderForAFifo", Swapped::folder, For::fifo},
                    Race{"DriverFileForALinkOffTheDrive", Swapped::driver_file,
                         For::link_off_the_drive},
                    Race{"DriverFileForAFifo", Swapped::driver_file, For::fifo}),
    [](const testing::TestParamInfo<Race>& info) { return info.param.name; });

std::vector<std::string> sorted_names(const fs::path& dir) {
  std::vector<std::string> names = hardening::names_in(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// ---- numbered screenshots ------------------------------------------------------------

// The machine in graphics with a picture, its F12 screenshots going into `dir`.
void picture_on(testkit::Machine& m, const fs::path& dir) {
  m.settings.shot_dir = dir;
  platform::reset(m.settings);
  int16_t driver = graph::Detect, mode = 0;
  graph::InitGraph(driver, mode, "");
  graph::PutPixel(1, 2, 3);
}

// Windows side by side, each pressing F12 at one moment (forked, each a process of its
// own as two windows are): every one takes a number of its own and says it.
TEST(NumberedScreenshots, TakenSideBySideNeverShareANumber) {
  testkit::Machine m;
  testkit::TempDir dir;
  picture_on(m, dir.path());
  constexpr int kWindows = 8;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<std::pair<pid_t, int>> windows;
  for (int i = 0; i < kWindows; ++i) {
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char byte;
      (void)!::read(go[0], &byte, 1);
      platform::screen::take_numbered_screenshot("dots");
      const std::string line = m.console.err();
      (void)!::write(said[1], line.data(), line.size());
      ::_exit(0);
    }
    ::close(said[1]);
    windows.emplace_back(pid, said[0]);
  }
  ::close(go[0]);
  ::close(go[1]);  // all at once
  std::set<std::string> said;
  for (const auto& [pid, fd] : windows) {
    std::string line;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) line.append(buffer, n);
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(line.starts_with("vgademo: screenshot " + dir.path().string() + "/dots-")) << line;
    said.insert(line);
  }
  EXPECT_EQ(said.size(), static_cast<size_t>(kWindows)) << "two said one name";
  std::vector<std::string> names = sorted_names(dir.path());
  std::vector<std::string> expected;
  for (int i = 1; i <= kWindows; ++i) expected.push_back("dots-00" + std::to_string(i) + ".png");
  EXPECT_EQ(names, expected);
  for (const auto& name : names) {
    const testkit::Png png = testkit::read_png(dir.path() / name);
    ASSERT_GT(png.width, 2) << name;
    EXPECT_EQ(png.at(1, 2), 3);
  }
}

enum class Planted { dangling_link, link_to_a_file, file, directory, fifo };

struct PlantedName {
  std::string name;
  Planted planted;
};

void PrintTo(const PlantedName& p, std::ostream* os) {
  *os << p.name;
}

class PlantedAtTheNextNumber : public testing::TestWithParam<PlantedName> {};

// Whatever stands at the next number is passed over and left as it is; the screenshot
// takes the number after it, says so, and the ones after it go on.
TEST_P(PlantedAtTheNextNumber, IsPassedOverAndLeftAsItIs) {
  testkit::Machine m;
  testkit::TempDir dir;
  const fs::path shots = dir.path() / "shots", at = shots / "dots-001.png";
  const fs::path victim = dir.path() / "victim";
  fs::create_directory(shots);
  switch (GetParam().planted) {
    case Planted::dangling_link:
      fs::create_symlink(victim, at);
      break;
    case Planted::link_to_a_file:
      dir.write("victim", "the victim's bytes");
      fs::create_symlink(victim, at);
      break;
    case Planted::file:
      dir.write("shots/dots-001.png", "someone's file");
      break;
    case Planted::directory:
      fs::create_directory(at);
      break;
    case Planted::fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      break;
  }
  const auto before = fs::symlink_status(at).type();
  picture_on(m, shots);
  for (int shot = 2; shot <= 3; ++shot) {
    platform::screen::take_numbered_screenshot("dots");
    const fs::path taken = shots / ("dots-00" + std::to_string(shot) + ".png");
    EXPECT_NE(m.console.err().find("vgademo: screenshot " + taken.string() + "\n"),
              std::string::npos)
        << m.console.err();
    const testkit::Png png = testkit::read_png(taken);
    ASSERT_GT(png.width, 2) << taken;
    EXPECT_EQ(png.at(1, 2), 3);
  }
  EXPECT_EQ(fs::symlink_status(at).type(), before);
  EXPECT_EQ(sorted_names(shots),
            (std::vector<std::string>{"dots-001.png", "dots-002.png", "dots-003.png"}));
  switch (GetParam().planted) {
    case Planted::dangling_link:
      EXPECT_FALSE(fs::exists(victim));
      break;
    case Planted::link_to_a_file:
      EXPECT_EQ(testkit::read_file(victim), "the victim's bytes");
      break;
    case Planted::file:
      EXPECT_EQ(testkit::read_file(at), "someone's file");
      break;
    case Planted::directory:
    case Planted::fifo:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(NumberedScreenshots, PlantedAtTheNextNumber,
                         testing::Values(PlantedName{"DanglingLink", Planted::dangling_link},
                                         PlantedName{"LinkToAFile", Planted::link_to_a_file},
                                         PlantedName{"File", Planted::file},
                                         PlantedName{"Directory", Planted::directory},
                                         PlantedName{"Fifo", Planted::fifo}),
                         [](const testing::TestParamInfo<PlantedName>& info) {
                           return info.param.name;
                         });

}  // namespace
