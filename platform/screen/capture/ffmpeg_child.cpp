// The ffmpeg child. It runs in a process group of its own: a Ctrl+C at the terminal
// reaches vgademo alone, which then closes the video properly. Its stderr is read through
// a pipe as it comes, so that neither side waits on the other; at the error log level any
// line there is a failure (ffmpeg can end with 0 when it could not write the file's end),
// and the last one is quoted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstring>
#include <thread>

#include "platform/screen/capture/ffmpeg.h"
#include "platform/screen/capture/output_file.h"

extern char** environ;

namespace platform::screen::ffmpeg {

namespace {

[[noreturn]] void fail_to_start(int err) {
  throw OutputError(std::string("cannot start ffmpeg: ") + std::strerror(err));
}

}  // namespace

Child::Child(std::vector<std::string> args, int output) : output_(output) {
  int sockets[2], errors[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) fail_to_start(errno);
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(sockets[0]);
    ::close(sockets[1]);
    fail_to_start(err);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  // dup2 clears close-on-exec on the copy: the child holds the file itself.
  posix_spawn_file_actions_adddup2(&actions, output, kOutputDescriptor);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sockets[1]);
  ::close(errors[1]);
  if (rc != 0) {
    ::close(sockets[0]);
    ::close(errors[0]);
    pid_ = -1;
    group_ = -1;
    throw OutputError("cannot start " + shown(args[0]) + ": " + std::strerror(rc));
  }
  group_ = pid_;
  ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
  errors_ = errors[0];
  input_ = sockets[0];
  // Room for whole frames in the socket, where the system allows it: fewer hand-overs
  // between the sender and ffmpeg.
  const int room = 8 << 20;
  ::setsockopt(input_, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
}

Child::~Child() {
  end();
}

void Child::close_input() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool Child::read_errors() {
  if (errors_ < 0) return false;
  bool any = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(errors_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // nothing more for now
    if (n == 0) {
      ::close(errors_);
      errors_ = -1;
      break;
    }
    any = true;
    error_text_.append(buffer, static_cast<size_t>(n));
    // Only the end is ever quoted.
    if (error_text_.size() > 65536) error_text_.erase(0, error_text_.size() - 16384);
  }
  return any;
}

std::string Child::last_error_line() const {
  std::string last;
  std::size_t start = 0;
  while (start < error_text_.size()) {
    std::size_t end = error_text_.find_first_of("\r\n", start);
    if (end == std::string::npos) end = error_text_.size();
    const std::string line = error_text_.substr(start, end - start);
    if (line.find_first_not_of(" \t") != std::string::npos) last = line;
    start = end + 1;
  }
  return core::printable(last);
}

std::string Child::why(int status) const {
  const std::string line = last_error_line();
  if (!line.empty()) return line;
  if (status > 128) return "ffmpeg was ended by signal " + std::to_string(status - 128);
  return "ffmpeg ended with exit code " + std::to_string(status);
}

bool Child::reap(bool wait) {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == 0) return false;
  status_ = got < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
  return true;
}

int Child::finish() {
  close_input();
  using Clock = std::chrono::steady_clock;
  auto progress_at = Clock::now();
  std::optional<Clock::time_point> exited_at;
  off_t size = -1;
  const int stops = core::stop_requests();
  for (;;) {
    const bool exited = reap(false);
    if (exited && !exited_at) exited_at = Clock::now();
    if (exited && errors_ < 0) return status_;
    if (exited && Clock::now() - *exited_at > std::chrono::seconds(1)) {
      // Gone, and whatever it left behind holds its stderr: that is not ffmpeg's word,
      // and it goes with the group.
      break;
    }
    if (core::stop_requests() > std::max(stops, 1)) {
      stuck_ = "a second stop signal ended ffmpeg";
      break;
    }
    if (Clock::now() - progress_at > kStuckAfter) {
      stuck_ = "ffmpeg made no progress for " + std::to_string(kStuckAfter.count()) + " s";
      break;
    }
    struct stat st {};
    if (output_ >= 0 && ::fstat(output_, &st) == 0 && st.st_size != size) {
      size = st.st_size;
      progress_at = Clock::now();
    }
    pollfd fd{errors_, POLLIN, 0};
    if (errors_ >= 0 && ::poll(&fd, 1, 20) > 0) {
      if (read_errors()) progress_at = Clock::now();
    } else if (errors_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  const int status = status_;
  const bool exited = pid_ <= 0;
  kill_group();
  if (exited && stuck_.empty()) return status;
  return -1;
}

void Child::kill_group() {
  if (group_ > 0) ::kill(-group_, SIGKILL);
  reap(true);
  if (errors_ >= 0) {
    ::close(errors_);
    errors_ = -1;
  }
}

void Child::end() {
  close_input();
  if (pid_ > 0) {
    // Without its input ffmpeg ends by itself; a stuck one is not waited for long.
    ::kill(-group_, SIGTERM);
    for (int i = 0; i < 50 && !reap(false); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill_group();
}

}  // namespace platform::screen::ffmpeg
