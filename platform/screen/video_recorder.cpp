// VGADEMO_RECORD=*.mp4 or *.webm: every refresh, at the refresh rate, through ffmpeg.
//
// Each frame is scaled nearest-neighbour to 1280 x 960, the 4:3 screen every mode fills,
// so one video can hold modes of any size. It is made here in the video's own form (4:2:0
// BT.709, which ordinary players take), straight from the mode's colours, and sent raw to
// an ffmpeg child that only encodes it, near-lossless (constant rate factor 10), with
// the fastest settings: the encoder is what a headless recording waits for. The child
// writes the temporary file of the output writer, named to it as a file: URL of its
// absolute path, so no name is read as an option or a protocol; it is renamed once
// ffmpeg has finished well. ffmpeg's exit status and its stderr, read through a pipe,
// say whether it did: at the error log level any line there is a failure (ffmpeg can
// end with 0 when it could not write the file's end), and the last one is quoted. The
// frames travel over a socket rather than a pipe, so a child that dies is an error to
// report (EPIPE), not a signal that ends the program. ffmpeg runs in a process group of
// its own: a Ctrl+C at the terminal reaches vgademo alone, which then closes the video
// properly.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/output_file.h"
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

class VideoRecording final : public Recording {
 public:
  VideoRecording(const std::filesystem::path& path, const std::string& container)
      : Recording(path, 0), out_(path) {
    const auto ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty())
      throw OutputError("recording " + shown(path) +
                        " needs ffmpeg, which is not installed (no ffmpeg on PATH)");

    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    std::vector<std::string> args{ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y"};
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", size});
    args.insert(args.end(), {"-framerate", "70086/1000", "-i", "pipe:0"});
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709"});
    args.insert(args.end(), {"-color_trc", "bt709", "-color_range", "tv"});
    if (container == "mp4") {
      args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "10"});
      args.insert(args.end(), {"-f", "mp4"});
    } else {
      args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "10", "-b:v", "0"});
      args.insert(args.end(), {"-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1"});
      args.insert(args.end(), {"-f", "webm"});
    }
    // A URL of the file itself: no name is read as an option or another protocol.
    args.push_back("file:" + out_.temporary().string());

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
    const int rc = posix_spawn(&child_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    ::close(errors[1]);
    if (rc != 0) {
      ::close(sockets[0]);
      ::close(errors[0]);
      child_ = -1;
      out_.abandon();
      throw OutputError("cannot start " + shown(ffmpeg) + ": " + std::strerror(rc));
    }
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    errors_ = errors[0];
    socket_ = sockets[0];
    frame_.resize(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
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
    close_socket();
    read_errors(true);
    const int status = wait_child();
    if (empty) {
      out_.abandon();
      return;
    }
    if (status != 0 || !last_error_line().empty()) {
      out_.abandon();
      throw OutputError("ffmpeg could not write " + shown(path()) + ": " + why_ffmpeg(status));
    }
    out_.commit();
    committed(out_.size());
  }

  void abandon() override {
    close_socket();
    if (child_ > 0) {
      // Without its input ffmpeg ends by itself; a stuck one is not waited for.
      ::kill(child_, SIGTERM);
      wait_child();
    }
    if (errors_ >= 0) {
      ::close(errors_);
      errors_ = -1;
    }
    out_.abandon();
  }

  uint64_t frames() const override { return written_; }

 private:
  // Nearest neighbour, by pixel centres: output pixel x shows source pixel
  // floor((x + 1/2) * w / 1280), and likewise down. The frame is made in the video's own
  // form, 4:2:0 BT.709 in studio range, from the colours of the mode, so ffmpeg has
  // nothing to convert: each chroma sample is the mean of the 2 x 2 pixels it covers.
  void scale(const Picture& p) {
    if (p.width != columns_for_ || p.height != rows_for_) {
      columns_for_ = p.width;
      rows_for_ = p.height;
      source_column_.resize(kWidth);
      source_row_.resize(kHeight);
      for (int x = 0; x < kWidth; ++x) source_column_[x] = (2 * x + 1) * p.width / (2 * kWidth);
      for (int y = 0; y < kHeight; ++y) source_row_[y] = (2 * y + 1) * p.height / (2 * kHeight);
    }
    const uint8_t mask = static_cast<uint8_t>(p.colours >= 256 ? 255 : p.colours - 1);
    std::array<uint8_t, 256> luma;
    std::array<uint16_t, 256> cb, cr;
    for (int i = 0; i < 256; ++i) {
      const double r = p.rgb[i].red / 255.0, g = p.rgb[i].green / 255.0, b = p.rgb[i].blue / 255.0;
      const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      luma[i] = static_cast<uint8_t>(std::lround(16 + 219 * y));
      cb[i] = static_cast<uint16_t>(std::lround(128 + 224 * (b - y) / 1.8556));
      cr[i] = static_cast<uint16_t>(std::lround(128 + 224 * (r - y) / 1.5748));
    }
    uint8_t* y_plane = frame_.data();
    uint8_t* cb_plane = y_plane + kWidth * kHeight;
    uint8_t* cr_plane = cb_plane + kWidth * kHeight / 4;
    const auto source = [&](int y) {
      return p.pixels + static_cast<size_t>(source_row_[y]) * p.width;
    };
    // Rows repeat four or five times over: each is made once and copied.
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* out = y_plane + static_cast<size_t>(y) * kWidth;
      if (y > 0 && source_row_[y] == source_row_[y - 1]) {
        std::copy_n(out - kWidth, kWidth, out);
        continue;
      }
      const uint8_t* row = source(y);
      for (int x = 0; x < kWidth; ++x) out[x] = luma[row[source_column_[x]] & mask];
    }
    constexpr int kChromaWidth = kWidth / 2;
    cb_sum_.resize(static_cast<size_t>(p.width));
    cr_sum_.resize(static_cast<size_t>(p.width));
    for (int cy = 0; cy < kHeight / 2; ++cy) {
      uint8_t* out_cb = cb_plane + static_cast<size_t>(cy) * kChromaWidth;
      uint8_t* out_cr = cr_plane + static_cast<size_t>(cy) * kChromaWidth;
      if (cy > 0 && source_row_[2 * cy] == source_row_[2 * cy - 2] &&
          source_row_[2 * cy + 1] == source_row_[2 * cy - 1]) {
        std::copy_n(out_cb - kChromaWidth, kChromaWidth, out_cb);
        std::copy_n(out_cr - kChromaWidth, kChromaWidth, out_cr);
        continue;
      }
      const uint8_t* top = source(2 * cy);
      const uint8_t* bottom = source(2 * cy + 1);
      for (int x = 0; x < p.width; ++x) {
        const uint8_t a = top[x] & mask, b = bottom[x] & mask;
        cb_sum_[x] = static_cast<uint16_t>(cb[a] + cb[b]);
        cr_sum_[x] = static_cast<uint16_t>(cr[a] + cr[b]);
      }
      for (int cx = 0; cx < kChromaWidth; ++cx) {
        const int x0 = source_column_[2 * cx], x1 = source_column_[2 * cx + 1];
        out_cb[cx] = static_cast<uint8_t>((cb_sum_[x0] + cb_sum_[x1] + 2) / 4);
        out_cr[cx] = static_cast<uint8_t>((cr_sum_[x0] + cr_sum_[x1] + 2) / 4);
      }
    }
  }

  // Sends the frame, reading ffmpeg's stderr as it comes so that neither waits on the
  // other.
  void send_frame() {
    const uint8_t* at = frame_.data();
    size_t left = frame_.size();
    while (left > 0) {
      pollfd fds[2] = {{socket_, POLLOUT, 0}, {errors_, POLLIN, 0}};
      if (::poll(fds, errors_ >= 0 ? 2 : 1, -1) < 0) {
        if (errno == EINTR) continue;
        stopped(errno);
      }
      if (fds[1].revents != 0) read_errors(false);
      if (fds[0].revents == 0) continue;
      const ssize_t n = ::send(socket_, at, left, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        stopped(errno);
      }
      at += n;
      left -= static_cast<size_t>(n);
    }
    ++written_;
  }

  // ffmpeg took no more frames: it has failed, and says why on stderr.
  [[noreturn]] void stopped(int err) {
    close_socket();
    read_errors(true);
    const int status = wait_child();
    const std::string why = last_error_line();
    throw OutputError("ffmpeg stopped taking frames for " + shown(path()) + ": " +
                      (why.empty() ? why_ffmpeg(status) + " (" + std::strerror(err) + ")" : why));
  }

  void close_socket() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
  }

  // Takes what ffmpeg has written on stderr; `to_end` waits for it to close the pipe.
  void read_errors(bool to_end) {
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

  // The last line ffmpeg wrote that says anything, control bytes quoted.
  std::string last_error_line() const {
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

  // Why ffmpeg failed: its last word, else how it ended.
  std::string why_ffmpeg(int status) const {
    const std::string line = last_error_line();
    if (!line.empty()) return line;
    if (status > 128) return "ffmpeg was ended by signal " + std::to_string(status - 128);
    return "ffmpeg ended with exit code " + std::to_string(status);
  }

  [[noreturn]] void fail_to_start(int err) {
    out_.abandon();
    throw OutputError(std::string("cannot start ffmpeg: ") + std::strerror(err));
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

  OutputFile out_;
  pid_t child_ = -1;
  int socket_ = -1;
  int errors_ = -1;  // ffmpeg's stderr
  std::string error_text_;
  std::vector<uint8_t> frame_;
  std::vector<int> source_column_, source_row_;
  std::vector<uint16_t> cb_sum_, cr_sum_;  // one source row's chroma, top row + bottom row
  int columns_for_ = -1, rows_for_ = -1;
  uint64_t written_ = 0;
};

}  // namespace

std::unique_ptr<Presenter> make_video_recorder(const std::filesystem::path& path,
                                               const std::string& container) {
  return std::make_unique<VideoRecording>(path, container);
}

}  // namespace platform::screen
