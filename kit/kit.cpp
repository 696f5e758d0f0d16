/*
 * Builds the settings and drive directories that a run of the emulated PC needs, and turns the way
 * a run ends into a number. Files reach a drive either as given bytes or as copies from the
 * bundled disk, and TempDir sends both through the free functions with its own directory in front.
 */
#include "kit/kit.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#ifndef VGADEMO_DISK_DIR
#error "VGADEMO_DISK_DIR must name the bundled drive C:"
#endif

namespace kit {

namespace fs = std::filesystem;

fs::path bundled_disk() {
  return VGADEMO_DISK_DIR;
}

std::vector<std::string> programs() {
  std::ifstream in(VGADEMO_PROGRAM_TABLE);
  if (!in) throw std::runtime_error("cannot read " + std::string(VGADEMO_PROGRAM_TABLE));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

platform::core::Settings headless_settings(const fs::path& drive_c, std::optional<double> speed) {
  platform::core::Settings s;
  s.drive_c = drive_c;
  s.display = platform::core::Display::headless;
  s.clock = platform::core::ClockMode::virtual_time;
  s.speed = speed;
  s.time_of_day_ns = 12LL * 3600 * platform::core::kSecond;
  return s;
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in the same failed state, so it is reported here too.
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

void copy_from_disk(const fs::path& relative, const fs::path& dir) {
  const auto to = dir / relative;
  fs::create_directories(to.parent_path());
  // One call serves a single file or a whole tree, and repeating it replaces earlier copies.
  fs::copy(bundled_disk() / relative, to,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = fs::temp_directory_path();
  for (;;) {
    path_ = base / ("vgademo-test-" + std::to_string(rd()));
    std::error_code ec;
    // False for a name that already exists, so the loop draws another number and never adopts a
    // directory it did not create.
    if (fs::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& relative, std::string_view bytes) const {
  write_file(path_ / relative, bytes);
  return path_ / relative;
}

void TempDir::copy_from_disk(const fs::path& relative) const {
  kit::copy_from_disk(relative, path_);
}

int exit_code_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::core::ProgramExit& e) {
    // Only ProgramExit is turned into a code; other exceptions pass through to the caller.
    return e.code;
  }
  return -1;
}

}  // namespace kit
