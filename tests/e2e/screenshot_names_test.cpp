/*
 * Runs dots with different values of VGADEMO_SCREENSHOT and checks the exit code, the text and
 * where the picture's bytes end up. The refused names and the dash into a pipe go through
 * testkit's runner, which returns standard output and standard error separately. The dash on a
 * terminal needs a real terminal as standard output, so run_on_terminal forks the program onto a
 * pseudo-terminal and returns both streams as one text.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testkit/testkit.h"

namespace {

TEST(ScreenshotNames, AnotherImageTypesNameIsRefusedAndNothingIsWritten) {
  for (const char* name : {"shot.jpg", "shot.JPG", "shot.jpeg", "shot.gif", "shot.bmp",
                           "shot.webp"}) {
    SCOPED_TRACE(name);
    testkit::TempDir dir;
    const auto target = dir.path() / name;
    const auto r = testkit::run_program("dots", {{"VGADEMO_SCREENSHOT", target.string()}});
    EXPECT_EQ(r.exit_code, 64) << r.err;
    EXPECT_NE(r.err.find("screenshots are PNG"), std::string::npos) << r.err;
    // The first newline must also be the last byte. On an empty text both sides would be npos and
    // agree, but the check above has failed by then.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(ScreenshotNames, DashWritesThePngToAPipeAndTheProgramsTextToStderr) {
  testkit::TempDir dir;
  const auto r = testkit::run_program("dots", {{"VGADEMO_SCREENSHOT", "-"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_GE(r.out.size(), 8u);
  EXPECT_EQ(r.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "standard output is a PNG";
  const auto copy = dir.path() / "out.png";
  std::ofstream(copy, std::ios::binary) << r.out;
  const testkit::Png png = testkit::read_png(copy);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  // Only one picture: the file ends where the PNG does.
  EXPECT_EQ(r.out.substr(r.out.size() - 8, 4), "IEND");

  // What the program writes on its console must not land in the picture.
  testkit::TempDir empty_drive;
  // With an empty folder as drive C the run ends with 1 and has a message to print, although the
  // dash itself is accepted.
  const auto text = testkit::run_program(
      "dots", {{"VGADEMO_SCREENSHOT", "-"}, {"VGADEMO_DRIVE_C", empty_drive.path().string()}});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.out, "");
  EXPECT_NE(text.err.find(testkit::kNoGraphicsLine), std::string::npos) << text.err;
}

// The program on a terminal of its own: its exit code and what the terminal showed.
std::pair<int, std::string> run_on_terminal(const std::string& program,
                                            const std::string& variable) {
  int terminal = -1;
  const std::string path = (testkit::bin_dir() / program).string();
  // The child gets the terminal as stdin, stdout and stderr; the parent reads what it shows
  // through the other end.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::setenv("VGADEMO_DISPLAY", "headless", 1);
    ::setenv("VGADEMO_SCREENSHOT", variable.c_str(), 1);
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return {-1, "forkpty failed"};
  std::string shown;
  char buffer[4096];
  // Read to the end before waiting: a program blocked on a full terminal buffer would never exit.
  for (;;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has gone
    shown.append(buffer, static_cast<size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal counts as 128 plus its number, so SIGKILL (9) gives 137.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), shown};
}

TEST(ScreenshotNames, DashIsRefusedOnATerminal) {
  const auto [code, shown] = run_on_terminal("dots", "-");
  EXPECT_EQ(code, 64) << shown;
  EXPECT_NE(shown.find("VGADEMO_SCREENSHOT accepts - only when standard output is not a terminal"),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("PNG\r\n"), std::string::npos) << "no picture on the terminal";
}

}  // namespace
