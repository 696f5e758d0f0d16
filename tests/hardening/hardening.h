// What the hardening tests share: the tools they check outputs with, and a folder's names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace hardening {

// Whether `tool` is on PATH.
inline bool have(const std::string& tool) {
  return testkit::run_program({.program = "/bin/sh", .args = {"-c", "command -v " + tool}})
             .exit_code == 0;
}

// The names in `dir` (none when it is not there).
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename());
  return names;
}

// Whether a temporary file of an output stands in `dir`.
inline bool has_temporary(const std::filesystem::path& dir) {
  for (const auto& n : names_in(dir))
    if (n.find(".vgademo-") != std::string::npos) return true;
  return false;
}

// Whether `file` is a whole GIF (gifsicle reads it to its end), or a video ffprobe can
// decode frames of.
inline bool playable(const std::filesystem::path& file) {
  const std::string f = file.string();
  const testkit::RunResult r =
      file.extension() == ".gif"
          ? testkit::run_program(
                {.program = "/bin/sh", .args = {"-c", "gifsicle --info \"$0\" >/dev/null", f}})
          : testkit::run_program(
                {.program = "/bin/sh",
                 .args = {"-c",
                          "n=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                          "stream=nb_read_frames -of csv=p=0 \"$0\") && test \"$n\" -gt 0",
                          f}});
  return r.exit_code == 0;
}

}  // namespace hardening
