// Running a built program as a child for the hardening tests, with what testkit's runner
// has not: a deadline (a hang fails the test instead of blocking it), a cap on the size
// of any file the child writes (a disk that fills), a working directory, and children
// started side by side.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace hardening {

struct Launch {
  std::string program{};                     // bin/<program>, or an absolute path
  std::map<std::string, std::string> env{};  // added to PATH, HOME and the sanitizer options
  std::vector<std::string> args{};           // after the program's name
  std::optional<long> file_size_limit{};     // bytes; writes past it fail with EFBIG
  std::filesystem::path cwd{};               // empty: the test's own
};

struct Outcome {
  int exit_code = -1;  // 128 + the signal when one ended it
  bool timed_out = false;
  std::string out, err;
};

// A child that has been started; finish() waits for it.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  // Waits up to `deadline`; a child still running then is killed and counts as timed out.
  Outcome finish(std::chrono::seconds deadline = std::chrono::seconds(60));

 private:
  testkit::TempDir io_;
  pid_t pid_ = -1;
};

Outcome run(const Launch& launch, std::chrono::seconds deadline = std::chrono::seconds(60));

// The built programs' folder.
std::filesystem::path bin_dir();

}  // namespace hardening
