// The ffmpeg child. It runs in a process group of its own: a Ctrl+C at the terminal
// reaches vgademo alone, which then closes the video properly. Its stderr is read through
// a pipe as it comes, so that neither side waits on the other; at the error log level any
// line there is a failure (ffmpeg can end with 0 when it could not write the file's end),
// and the last one is quoted.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/screen/capture/ffmpeg.h"
#include "platform/screen/capture/output_file.h"

extern char** environ;

namespace platform::screen::ffmpeg {

namespace {

[[noreturn]] void fail_to_start(int err) {
  throw OutputError(std::string("cannot start ffmpeg: ") + std::strerror(err));
}

}  // namespace

Child::Child(std::vector<std::string> args) {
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
    throw OutputError("cannot start " + shown(args[0]) + ": " + std::strerror(rc));
  }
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

void Child::read_errors(bool to_end) {
  if (errors_ < 0) return;
  if (to_end) ::fcntl(errors_, F_SETFL, ::fcntl(errors_, F_GETFL) & ~O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(errors_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    error_text_.append(buffer, static_cast<size_t>(n));
    // Only the end is ever quoted.
    if (error_text_.size() > 65536) error_text_.erase(0, error_text_.size() - 16384);
  }
  if (to_end) {
    ::close(errors_);
    errors_ = -1;
  }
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

int Child::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Child::end() {
  close_input();
  if (pid_ > 0) {
    // Without its input ffmpeg ends by itself; a stuck one is not waited for.
    ::kill(pid_, SIGTERM);
    wait();
  }
  if (errors_ >= 0) {
    ::close(errors_);
    errors_ = -1;
  }
}

}  // namespace platform::screen::ffmpeg
