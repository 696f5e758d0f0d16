// Drive C: under a swapper: another process exchanges, in a tight loop, a folder on the
// path or a driver file with a link off the drive or a FIFO (renameat2 RENAME_EXCHANGE,
// so both names always exist). Every open, whichever way the drive is walked, reads the
// drive's own file or is refused: the picture with 5, the driver as no driver at all.
// None reads the outside file, none hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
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

}  // namespace
