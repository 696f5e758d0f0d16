// Shared test helpers: a drive C: in a temporary directory, captured console streams,
// headless settings, running a built program, and reading a PNG back.
#pragma once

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

#include "platform/core/core.h"

namespace testkit {

// A fresh directory, removed again at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `relative` (directories made as needed); returns the host path.
  std::filesystem::path write(const std::filesystem::path& relative,
                              const std::string& bytes) const;
  // Copies a file or directory tree of the bundled disk/ (e.g. "zq", "VGA.BGI") in.
  void copy_from_disk(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// The bundled drive C: of the source tree.
std::filesystem::path bundled_disk();

// Headless, virtual clock, speed 1, time 12:00:00.00, adapter vga, default heap.
platform::core::Settings headless_settings(const std::filesystem::path& drive_c);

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
  std::optional<long> file_size_limit{};  // bytes; writes past it fail with EFBIG (a full disk)
  std::filesystem::path cwd{};            // empty: the test's own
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

}  // namespace testkit
