// What the hardening tests share: the tools they check outputs with, and a folder's names.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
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

inline constexpr const char* kUnshare = "/usr/bin/unshare";

// Whether a mount namespace of a test's own can be made.
inline bool can_unshare() {
  return ::geteuid() == 0 && std::filesystem::exists(kUnshare);
}

// `script` by /bin/sh in a mount namespace of its own (nothing it mounts is seen outside),
// with the built `program` as $0 and `args` as $1, $2, ...
inline testkit::RunResult in_own_mounts(const std::string& script, const std::string& program,
                                        const std::vector<std::string>& args,
                                        const std::map<std::string, std::string>& env,
                                        std::chrono::seconds deadline) {
  std::vector<std::string> all{"-m", "--propagation", "private", "/bin/sh", "-c", script};
  all.push_back((testkit::bin_dir() / program).string());
  all.insert(all.end(), args.begin(), args.end());
  return testkit::run_program({.program = kUnshare, .env = env, .args = all}, deadline);
}

}  // namespace hardening
