// The test kit: the kit (kit/kit.h) and, on top of it, what only GoogleTest tests use:
// captured console streams, a machine for calling routines directly, running a built
// program, reading a PNG back, and EXPECT_RUN_ERROR.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/core/core.h"

namespace testkit {

using kit::bundled_disk;
using kit::exit_code_of;
using kit::headless_settings;
using kit::read_file;
using kit::TempDir;

// Runs `body` once for each way drive C: can be walked (the kernel's, then by hand), each
// under a trace that names it, and leaves the kernel's in force.
void for_each_drive_walk(const std::function<void()>& body);
// Whether the descriptor `fd` is open on the host file `path` (links not followed).
bool is_open_on(int fd, const std::filesystem::path& path);

// Points the console at string streams for as long as it lives.
class CapturedConsole {
 public:
  explicit CapturedConsole(const std::string& input = "");
  ~CapturedConsole();
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_, err_;
  platform::core::Streams saved_;
};

// A built program run as a child process.
// The line the graphics library writes when a call needs graphics that are not on.
inline constexpr char kNoGraphicsLine[] = "BGI Error: Graphics not initialized (use InitGraph)\n";

// A machine for tests that call routines directly: its own drive C: holding `files` of the
// bundled disk (e.g. "VGA.BGI", "zq"), headless settings with `adapter`, the console
// captured (reading `input`), every layer reset; the graphics tracer is cleared again when
// it goes.
struct Machine {
  explicit Machine(const std::vector<std::string>& files = {"VGA.BGI"},
                   platform::core::AdapterKind adapter = platform::core::AdapterKind::vga,
                   const std::string& input = "");
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  TempDir drive;
  platform::core::Settings settings;
  CapturedConsole console;
};

struct RunResult {
  int exit_code = -1;  // 128 + the signal when one ended it
  bool timed_out = false;
  std::string out, err;
  double seconds = 0;  // real time it took
};

// A run of a built program: bin/<program> (or an absolute path) with `args`, `env` added
// to a clean environment that holds only PATH, HOME and the sanitizer options
// (VGADEMO_DISPLAY defaults to headless), `input` as its standard input.
struct Launch {
  std::string program{};
  std::map<std::string, std::string> env{};
  std::vector<std::string> args{};
  std::string input{};
  std::optional<long> file_size_limit{};  // bytes (ulimit -f); the program must ignore SIGXFSZ
  std::filesystem::path cwd{};            // empty: the test's own
  std::optional<long> memory_limit{};     // bytes of address space (ulimit -v)
  std::vector<int> closed_fds{};          // of 0, 1, 2: closed when the program starts
  bool stderr_to_closed_pipe = false;     // stderr a pipe nobody reads: writes fail, EPIPE
  bool own_process_group = false;         // so a signal can go to its whole group
};

// A program started and not yet waited for, so that several can run side by side. One
// still running when this goes is killed.
class RunningProgram {
 public:
  explicit RunningProgram(const Launch& launch);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // Waits for the end, or up to `deadline`: one still running then is killed and the
  // result says it timed out, so a hang fails a test instead of blocking it.
  RunResult finish(std::optional<std::chrono::seconds> deadline = std::nullopt);
  // Sends `signal` to the program, or to its whole process group (own_process_group), as
  // a terminal's Ctrl+C does.
  void signal(int signal, bool to_group = false) const;

 private:
  TempDir io_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
};

RunResult run_program(const Launch& launch,
                      std::optional<std::chrono::seconds> deadline = std::nullopt);
RunResult run_program(const std::string& program, const std::map<std::string, std::string>& env,
                      const std::string& input = "");
// The built programs' folder.
std::filesystem::path bin_dir();

// What the bash completion `script` offers for `words` (the last one being completed) in
// `cwd`, run by `bash`: each reply as bash would read it back (printf %q), one a line, in
// byte order. The caller checks the run's exit code and errors.
RunResult bash_completion(const std::string& bash, const std::filesystem::path& script,
                          const std::vector<std::string>& words, const std::filesystem::path& cwd);

struct Png {
  int width = 0, height = 0, bit_depth = 0, color_type = 0;
  std::vector<uint8_t> indices;                 // width * height
  std::vector<std::array<uint8_t, 3>> palette;  // PLTE entries
  uint32_t phys_x = 0, phys_y = 0;              // pixels per unit
  bool has_phys = false;
  uint8_t at(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
};
// Reads an 8-bit palette PNG; fails the test (and returns an empty Png) if it is not one.
Png read_png(const std::filesystem::path& path);

// A built program run with VGADEMO_SCREENSHOT set to a file of a directory of its own
// (the rest of `launch` as given), and the screenshot it left, if any.
struct ScreenshotRun {
  RunResult run;
  std::optional<std::string> file;  // the screenshot's bytes; nullopt when the run left none
  Png png;                          // the same read back; empty when the run left none
};
ScreenshotRun run_with_screenshot(Launch launch);
ScreenshotRun run_with_screenshot(const std::string& program,
                                  const std::map<std::string, std::string>& env);

// An X server of the test's own (Xvfb) with one screen of `width` x `height`, never the
// user's desktop: while it lives, DISPLAY names it in this process (so a window opened
// here, and a child given env(), goes there), WAYLAND_DISPLAY and XAUTHORITY are unset,
// and it is stopped when it goes. ok() is false (and why() says why) where Xvfb cannot
// start; a test then skips.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  bool ok() const { return !name_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }  // ":N"
  // What a child needs to open its window there.
  std::map<std::string, std::string> env() const { return {{"DISPLAY", name_}}; }

 private:
  pid_t pid_ = -1;
  std::string name_, why_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Whether `body` ends the program with run-time error `code` at `place`: that exit code,
// and "Runtime error NNN at PLACE." as all it writes to the error stream, which must be
// captured (a CapturedConsole).
::testing::AssertionResult ends_in_run_error(int code, const std::string& place,
                                             const std::function<void()>& body);

}  // namespace testkit

// Expects the statement to end the program with run-time error `code` at `place`.
#define EXPECT_RUN_ERROR(code, place, ...) \
  EXPECT_TRUE(::testkit::ends_in_run_error((code), (place), [&] { __VA_ARGS__; }))
