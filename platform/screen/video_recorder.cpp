// VGADEMO_RECORD=*.mp4 or *.webm: every refresh, at the refresh rate, through ffmpeg.
//
// Each frame is scaled nearest-neighbour to 1280 x 960, the 4:3 screen every mode fills,
// so one video can hold modes of any size, and sent as raw RGB to an ffmpeg child that
// encodes it near-lossless (a low constant rate factor; 4:2:0 chroma so that ordinary
// players take it). The child writes a temporary name that is renamed once it has
// finished well. Its diagnostics go to a log file, whose last line is quoted on failure.
// The frames travel over a socket rather than a pipe, so a child that dies is an error to
// report (EPIPE) and not a signal that ends the program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/screen/recording.h"

extern char** environ;

namespace platform::screen {

namespace {

constexpr int kWidth = 1280, kHeight = 960;

std::filesystem::path find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::filesystem::path dir = dirs.substr(start, end - start);
    const auto candidate = (dir.empty() ? "." : dir) / program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

std::string last_line_of(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

class VideoRecording final : public Recording {
 public:
  VideoRecording(const std::filesystem::path& path, const std::string& container)
      : Recording(path, 0), tmp_(temporary_name(path)) {
    log_ = tmp_;
    log_ += ".log";
    const auto ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty())
      throw OutputError("recording " + path.string() +
                        " needs ffmpeg, which is not installed (no ffmpeg on PATH)");
    // Fail early on a place that cannot be written, as the GIF does.
    {
      std::ofstream probe(tmp_, std::ios::binary);
      if (!probe) throw OutputError("cannot write " + tmp_.string() + ": " + std::strerror(errno));
    }

    std::vector<std::string> args{ffmpeg.string(),
                                  "-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "rawvideo",
                                  "-pix_fmt",
                                  "rgb24",
                                  "-video_size",
                                  std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                  "-framerate",
                                  "70086/1000",
                                  "-i",
                                  "pipe:0"};
    if (container == "mp4") {
      args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "10", "-pix_fmt",
                               "yuv420p", "-f", "mp4"});
    } else {
      args.insert(args.end(),
                  {"-c:v", "libvpx-vp9", "-crf", "10", "-b:v", "0", "-deadline", "realtime",
                   "-cpu-used", "8", "-row-mt", "1", "-pix_fmt", "yuv420p", "-f", "webm"});
    }
    args.push_back(tmp_.string());

    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
      throw OutputError(std::string("cannot start ffmpeg: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (rc != 0) {
      ::close(sockets[0]);
      remove_files();
      throw OutputError("cannot start " + ffmpeg.string() + ": " + std::strerror(rc));
    }
    socket_ = sockets[0];
    frame_.resize(static_cast<size_t>(kWidth) * kHeight * 3);
  }

  ~VideoRecording() override { abandon(); }

 protected:
  void add(const Picture& p) override {
    scale(p);
    send_frame();
  }

  void add_last(const Picture& p) override {
    const std::vector<uint8_t> before = frame_;
    scale(p);
    if (written_ == 0 || frame_ != before) send_frame();
  }

  void close(bool empty) override {
    ::close(socket_);
    socket_ = -1;
    const int status = wait_child();
    if (empty) {
      remove_files();
      return;
    }
    if (status != 0) {
      const std::string why = last_line_of(log_);
      remove_files();
      throw OutputError("ffmpeg could not write " + path().string() +
                        (why.empty() ? std::string(" (it failed)") : ": " + why));
    }
    std::error_code ec;
    std::filesystem::remove(log_, ec);
    std::filesystem::rename(tmp_, path(), ec);
    if (ec) {
      std::filesystem::remove(tmp_, ec);
      throw OutputError("cannot write " + path().string() + ": " + ec.message());
    }
  }

  void abandon() override {
    if (socket_ >= 0) {
      ::close(socket_);
      socket_ = -1;
    }
    if (child_ > 0) {
      // Without its input ffmpeg ends by itself; a stuck one is not waited for.
      ::kill(child_, SIGTERM);
      wait_child();
    }
    remove_files();
  }

  uint64_t frames() const override { return written_; }

 private:
  // Nearest neighbour: output pixel (x, y) shows source pixel (x * w / 1280, y * h / 960).
  void scale(const Picture& p) {
    if (p.width != columns_for_) {
      columns_for_ = p.width;
      source_column_.resize(kWidth);
      for (int x = 0; x < kWidth; ++x) source_column_[x] = x * p.width / kWidth;
    }
    const uint8_t mask = static_cast<uint8_t>(p.colours >= 256 ? 255 : p.colours - 1);
    uint8_t* out = frame_.data();
    int previous_row = -1;
    for (int y = 0; y < kHeight; ++y, out += kWidth * 3) {
      const int sy = y * p.height / kHeight;
      if (sy == previous_row) {
        std::copy_n(out - kWidth * 3, kWidth * 3, out);
        continue;
      }
      previous_row = sy;
      const uint8_t* row = p.pixels + static_cast<size_t>(sy) * p.width;
      for (int x = 0; x < kWidth; ++x) {
        const Rgb8 c = p.rgb[row[source_column_[x]] & mask];
        out[3 * x] = c.red;
        out[3 * x + 1] = c.green;
        out[3 * x + 2] = c.blue;
      }
    }
  }

  void send_frame() {
    const uint8_t* at = frame_.data();
    size_t left = frame_.size();
    while (left > 0) {
      const ssize_t n = ::send(socket_, at, left, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        ::close(socket_);
        socket_ = -1;
        wait_child();
        const std::string why = last_line_of(log_);
        throw OutputError("ffmpeg stopped taking frames for " + path().string() + ": " +
                          (why.empty() ? std::strerror(err) : why));
      }
      at += n;
      left -= static_cast<size_t>(n);
    }
    ++written_;
  }

  // The child's exit status (0 only for a clean exit); reaps it once.
  int wait_child() {
    if (child_ <= 0) return -1;
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void remove_files() {
    std::error_code ec;
    std::filesystem::remove(tmp_, ec);
    std::filesystem::remove(log_, ec);
  }

  std::filesystem::path tmp_, log_;
  pid_t child_ = -1;
  int socket_ = -1;
  std::vector<uint8_t> frame_;
  std::vector<int> source_column_;
  int columns_for_ = -1;
  uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> make_video_recorder(const std::filesystem::path& path,
                                               const std::string& container) {
  return std::make_unique<VideoRecording>(path, container);
}

}  // namespace platform::screen
