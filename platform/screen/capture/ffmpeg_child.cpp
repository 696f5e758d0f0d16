// The ffmpeg child. It runs in a process group of its own: a Ctrl+C at the terminal
// reaches vgademo alone, which then closes the video properly. It holds stdin, stdout,
// stderr and its output, no other descriptor. Its stderr is read through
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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
  // And nothing else: not a descriptor whoever started us left open without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, kOutputDescriptor + 1);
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

// Whether it has exited, its status then kept. It is left unreaped, a zombie that holds
// its PID and so its group's: the group may be signalled until collect(), and never after,
// when both numbers may be another process's.
bool Child::exited(bool wait) {
  if (pid_ <= 0 || exited_) return true;
  siginfo_t info{};
  int rc;
  while ((rc = ::waitid(P_PID, static_cast<id_t>(pid_), &info,
                        WEXITED | WNOWAIT | (wait ? 0 : WNOHANG))) < 0 &&
         errno == EINTR) {
  }
  if (rc < 0) {
    // Reaped by someone else (SIGCHLD ignored): no longer ours, never signalled again.
    status_ = -1;
    pid_ = -1;
    return true;
  }
  if (info.si_pid == 0) return false;
  status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  exited_ = true;
  return true;
}

void Child::collect() {
  if (pid_ <= 0) return;
  exited(true);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

namespace {

// CPU time (clock ticks) of all of `pid`'s threads, and whether one of them is running or
// waiting for a CPU; nullopt when /proc does not say.
struct Activity {
  unsigned long long ticks = 0;
  bool runnable = false;
};
std::optional<Activity> activity(pid_t pid) {
  const auto fields = [](const std::string& path) -> std::optional<std::vector<std::string>> {
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return std::nullopt;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read) return std::nullopt;
    // After the name in parentheses, which may hold anything: state, ppid, ...
    const char* rest = std::strrchr(line, ')');
    if (!rest) return std::nullopt;
    std::vector<std::string> out;
    for (const char* at = rest + 1; *at;) {
      while (*at == ' ') ++at;
      const char* end = at;
      while (*end && *end != ' ' && *end != '\n') ++end;
      if (end == at) break;
      out.emplace_back(at, end);
      at = end;
    }
    return out;
  };
  const std::string proc = "/proc/" + std::to_string(pid);
  // Fields 3 (state), 14 and 15 (user and system time) of proc(5), from 0 here.
  const auto own = fields(proc + "/stat");
  if (!own || own->size() < 13) return std::nullopt;
  Activity a;
  a.ticks = std::strtoull((*own)[11].c_str(), nullptr, 10) +
            std::strtoull((*own)[12].c_str(), nullptr, 10);
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(proc + "/task", ec)) {
    const auto t = fields(task.path().string() + "/stat");
    if (t && !t->empty() && (*t)[0] == "R") a.runnable = true;
  }
  return a;
}

}  // namespace

bool Child::working() {
  if (pid_ <= 0 || exited_) return false;
  const auto now = activity(pid_);
  if (!now) return false;
  const bool used_cpu = now->ticks != cpu_ticks_;
  cpu_ticks_ = now->ticks;
  return used_cpu || now->runnable;
}

int Child::finish() {
  close_input();
  using Clock = std::chrono::steady_clock;
  auto progress_at = Clock::now();
  std::optional<Clock::time_point> exited_at;
  off_t size = -1;
  const int stops = core::stop_requests();
  for (;;) {
    const bool exited = this->exited(false);
    if (exited && !exited_at) exited_at = Clock::now();
    if (exited && errors_ < 0) {
      collect();
      return status_;
    }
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
      // A slow encoder (a busy machine, a low priority) is waited for however long it
      // takes; only one that neither works nor waits for a CPU is stuck.
      if (!working()) {
        stuck_ = "ffmpeg made no progress for " + std::to_string(kStuckAfter.count()) + " s";
        break;
      }
      progress_at = Clock::now();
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
  const bool exited = exited_;
  kill_group();
  if (exited && stuck_.empty()) return status;
  return -1;
}

void Child::kill_group() {
  if (pid_ > 0) ::kill(-group_, SIGKILL);
  collect();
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
    for (int i = 0; i < 50 && !exited(false); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill_group();
}

}  // namespace platform::screen::ffmpeg
