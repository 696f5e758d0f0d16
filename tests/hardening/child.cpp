/*
 * Starts a program with its standard streams on files in a temporary folder and collects its exit
 * code and text once it has ended. The constructor forks and execs, finish() polls until the exit
 * or the deadline and reads the files back, and the destructor kills and reaps a child that was
 * not finished. They share pid_, which is positive while a child is still to be reaped and -1
 * otherwise. With files instead of pipes, a child that writes a lot does not wait for a reader.
 */
#include "tests/hardening/child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace hardening {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace

fs::path bin_dir() {
  return fs::path(VGADEMO_BINARY_DIR) / "bin";
}

Child::Child(const Launch& launch) {
  std::map<std::string, std::string> vars{{"VGADEMO_DISPLAY", "headless"}};
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) vars[keep] = v;
  // Last, so that a test can replace the headless default and the kept variables. Nothing else of
  // the test's own environment is passed on.
  for (const auto& [k, v] : launch.env) vars[k] = v;
  std::vector<std::string> strings;
  for (const auto& [k, v] : vars) strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // The pointers lead into strings, so it must be complete first: growing it would move the text.
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string exe = launch.program;
  if (!fs::path(exe).is_absolute()) exe = (bin_dir() / exe).string();
  std::vector<std::string> args{exe};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string in = io_.write("stdin", "").string();
  const std::string out = (io_.path() / "stdout").string();
  const std::string err = (io_.path() / "stderr").string();
  const std::string cwd = launch.cwd.string();

  // Between fork and exec only calls that are safe there: everything was made above.
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd_in = ::open(in.c_str(), O_RDONLY);
    const int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 tells a failed set-up from 127, a program that could not be executed.
    if (fd_in < 0 || fd_out < 0 || fd_err < 0) ::_exit(126);
    ::dup2(fd_in, 0);
    ::dup2(fd_out, 1);
    ::dup2(fd_err, 2);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    // Both the ignored signal and the limit outlast execve. The limit also cuts off the captured
    // stdout and stderr, as they are regular files.
    if (launch.file_size_limit) {
      // A full disk: writes past the limit fail with EFBIG instead of raising SIGXFSZ.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(*launch.file_size_limit),
                         static_cast<rlim_t>(*launch.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) ADD_FAILURE() << "cannot fork for " << exe;
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

Outcome Child::finish(std::chrono::seconds deadline) {
  Outcome o;
  // A second call, or one after a failed fork, returns the default outcome with exit code -1.
  if (pid_ <= 0) return o;
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    // Asked before the clock is read, so a child that has already ended is not counted as timed
    // out.
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      o.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Reaped: the system may reuse the number, and the destructor must not kill a stranger.
  pid_ = -1;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = slurp(io_.path() / "stdout");
  o.err = slurp(io_.path() / "stderr");
  return o;
}

Outcome run(const Launch& launch, std::chrono::seconds deadline) {
  Child child(launch);
  return child.finish(deadline);
}

}  // namespace hardening
