// Shared test helpers: a drive C: in a temporary directory, captured console streams,
// headless settings, running a built program, and reading a PNG back.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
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
  int exit_code = -1;
  std::string out, err;
  double seconds = 0;  // real time it took
};
// Runs bin/<program> with `env` added to a clean environment that holds only PATH,
// HOME and the variables given (VGADEMO_DISPLAY defaults to headless). `input` is its
// standard input.
RunResult run_program(const std::string& program, const std::map<std::string, std::string>& env,
                      const std::string& input = "");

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
