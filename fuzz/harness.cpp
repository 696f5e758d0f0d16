#include "fuzz/harness.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#ifndef VGADEMO_DISK_DIR
#error "VGADEMO_DISK_DIR must name the bundled drive C:"
#endif

namespace fuzz {

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path path;
  Scratch() {
    path = fs::temp_directory_path() / ("vgademo-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const fs::path& scratch_dir() {
  static Scratch s;
  return s.path;
}

void write_file(const fs::path& dir, const fs::path& relative, std::string_view bytes) {
  const fs::path p = dir / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) broken("cannot write " + p.string());
}

void copy_from_disk(const fs::path& dir, const fs::path& relative) {
  fs::create_directories((dir / relative).parent_path());
  fs::copy_file(fs::path(VGADEMO_DISK_DIR) / relative, dir / relative,
                fs::copy_options::overwrite_existing);
}

platform::core::Settings quick_settings(const fs::path& drive) {
  platform::core::Settings s;
  s.drive_c = drive;
  s.display = platform::core::Display::headless;
  s.clock = platform::core::ClockMode::virtual_time;
  s.speed = std::nullopt;
  s.time_of_day_ns = 12LL * 3600 * platform::core::kSecond;
  return s;
}

int run_to_end(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::core::ProgramExit& e) {
    return e.code;
  }
  return -1;
}

}  // namespace fuzz
