// What the tests, the fuzz targets and the whole-run benchmarks share, without a test
// framework: headless settings, a scratch drive C:, reading a file back, and the exit
// code a piece of the emulated PC ends with.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/core.h"

namespace kit {

// The bundled drive C: of the source tree.
std::filesystem::path bundled_disk();

// The programs in the demo's order: the lines of the source tree's programs.txt. Throws
// std::runtime_error when it cannot be read.
std::vector<std::string> programs();

// Headless, virtual clock, adapter vga, default heap, time of day 12:00:00.00, drive C:
// at `drive_c`, and `speed` (nullopt: "max", drawing is free).
platform::core::Settings headless_settings(const std::filesystem::path& drive_c,
                                           std::optional<double> speed = 1.0);

// Writes `bytes` to `path`, directories made as needed. Throws std::runtime_error when
// the file cannot be written.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Copies a file or directory tree of the bundled disk/ (e.g. "zq", "VGA.BGI") to the
// same place under `dir`.
void copy_from_disk(const std::filesystem::path& relative, const std::filesystem::path& dir);

// The whole of a file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A scratch drive: a fresh directory, removed again with everything in it when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // write_file and copy_from_disk within this directory; write returns the host path.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
  void copy_from_disk(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// Runs `body`; an end of the emulated program (a run-time error, a BGI error) is an
// outcome, not an escape: its exit code is returned, -1 when `body` returned.
int exit_code_of(const std::function<void()>& body);

}  // namespace kit
