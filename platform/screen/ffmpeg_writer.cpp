// VGADEMO_RECORD=*.mp4, *.webm or *.mkv: every refresh, at the refresh rate, through ffmpeg.
//
// mp4, webm: each frame is scaled nearest-neighbour to 1280 x 960, the 4:3 screen every
// mode fills, so one video can hold modes of any size. It is made here in the video's own
// form (4:2:0 BT.709, which ordinary players take), straight from the mode's colours, and
// sent raw to an ffmpeg child that only encodes it on several threads: the mp4 for
// sharing (encoder_arguments says how), the webm near-lossless (constant rate factor 10)
// with the fastest settings; the encoder is what a headless recording waits for. (Left to ffmpeg, the scaling and the conversion take longer than
// the encoding.)
//
// mkv, the archive: each frame goes as a 24-bit BMP at the mode's own size and is stored
// losslessly (H.264 in RGB at quantiser 0: as exact as FFV1 and, here, twice as fast),
// with the 4:3 display aspect in the container, so every decoded frame is the screen byte
// for byte. It holds one size: should a later mode have another, the archive ends there,
// complete, and finish() says so, as a GIF does.
//
// Frames are made on the program's thread and sent by a thread of their own, a few
// frames behind, so ffmpeg never waits for the next one to be made. The child writes the
// temporary file of the output writer, named to it as a file: URL of its absolute path,
// so no name is read as an option or a protocol; it is renamed once ffmpeg has finished
// well. ffmpeg's exit status and its stderr, read through a pipe, say whether it did: at
// the error log level any line there is a failure (ffmpeg can end with 0 when it could
// not write the file's end), and the last one is quoted. The frames travel over a socket
// rather than a pipe, so a child that dies is an error to report (EPIPE), not a signal
// that ends the program. ffmpeg runs in a process group of its own: a Ctrl+C at the
// terminal reaches vgademo alone, which then closes the video properly.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/screen/output_file.h"
#include "platform/screen/recording.h"

extern char** environ;

namespace platform::screen {

namespace {

constexpr int kWidth = 1280, kHeight = 960;

// Frames made and not yet sent, at most: enough to keep ffmpeg fed while the next is made.
constexpr uint64_t kFramesAhead = 3;

// The encoders' threads: one number on every machine, so the same run makes the same file.
constexpr const char* kEncoderThreads = "8";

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

// ffmpeg's whole command line for `container` ("mp4", "webm" or "mkv"), the frames on
// its standard input, the file at `output` (a file: URL).
//
// mp4, for sharing: H.264 High, 4:2:0 BT.709, at most 10 MB for the scroller's 36 s and
// no slower than real time on 4 cores. x264 tuned for flat pictures with hard edges
// (animation: more reference frames and B-frames, less psychovisual noise), without the
// deblocking filter, which only smears the edges of whole-colour blocks, and with
// adaptive quantisation biased to dark areas, where the bars' gradients lose most; at
// quality 19 that keeps the scroller's run within SSIM 0.916 of the exact frames in
// 9.4 MB (bench/README.md has what else was tried). The index goes before the frames
// (+faststart), so a page plays it while it loads.
std::vector<std::string> encoder_arguments(const std::string& ffmpeg,
                                           const std::string& container,
                                           const std::string& output) {
  const std::string threads = kEncoderThreads;
  std::vector<std::string> args{ffmpeg, "-hide_banner", "-loglevel", "error", "-y"};
  if (container == "mkv") {
    args.insert(args.end(), {"-f", "image2pipe", "-c:v", "bmp", "-framerate", "70086/1000"});
    args.insert(args.end(), {"-i", "pipe:0", "-c:v", "libx264rgb", "-qp", "0"});
    args.insert(args.end(), {"-preset", "ultrafast", "-threads", threads, "-aspect", "4:3"});
    args.insert(args.end(), {"-f", "matroska"});
  } else {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", size});
    args.insert(args.end(), {"-framerate", "70086/1000", "-i", "pipe:0"});
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709"});
    args.insert(args.end(), {"-color_trc", "bt709", "-color_range", "tv"});
    if (container == "mp4") {
      args.insert(args.end(), {"-c:v", "libx264", "-profile:v", "high", "-preset", "fast"});
      args.insert(args.end(), {"-tune", "animation", "-crf", "19", "-aq-mode", "3"});
      args.insert(args.end(), {"-x264-params", "no-deblock=1"});
      args.insert(args.end(), {"-threads", threads, "-movflags", "+faststart", "-f", "mp4"});
    } else {
      args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "10", "-b:v", "0"});
      args.insert(args.end(), {"-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1"});
      // 1280 wide takes four tile columns (each at least 256 pixels).
      args.insert(args.end(), {"-tile-columns", "2", "-threads", threads, "-f", "webm"});
    }
  }
  // A URL of the file itself: no name is read as an option or another protocol.
  args.push_back(output);
  return args;
}

class FfmpegWriter final : public Recording {
 public:
  FfmpegWriter(const std::filesystem::path& path, const std::string& container)
      : Recording(path, 0), out_(path), archive_(container == "mkv") {
    const auto ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty())
      throw OutputError("recording " + shown(path) +
                        " needs ffmpeg, which is not installed (no ffmpeg on PATH)");

    std::vector<std::string> args =
        encoder_arguments(ffmpeg.string(), container, "file:" + out_.temporary().string());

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
    // Room for whole frames in the socket, where the system allows it: fewer hand-overs
    // between the sender and ffmpeg.
    const int room = 8 << 20;
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    sender_ = std::thread([this] { send_frames(); });
  }

  ~FfmpegWriter() override { abandon(); }

 protected:
  void add(const Frame& p) override {
    std::vector<uint8_t>& frame = free_frame();
    if (make_frame(p, frame)) queue_frame();
  }

  void add_last(const Frame& p) override {
    std::vector<uint8_t>& frame = free_frame();
    if (!make_frame(p, frame)) return;
    if (made_ == 0 || frame != frames_[(made_ - 1) % kFramesAhead]) queue_frame();
  }

  void close(bool empty) override {
    stop_sender();
    if (send_error_ != 0) stopped(send_error_);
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
    if (!size_change_.empty()) throw OutputError(size_change_);
  }

  void abandon() override {
    // What is still to send is dropped.
    dropping_ = true;
    stop_sender();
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

  uint64_t frames() const override { return made_; }

 private:
  bool make_frame(const Frame& p, std::vector<uint8_t>& frame) {
    if (archive_) return make_image(p, frame);
    scale(p, frame);
    return true;
  }

  // Nearest neighbour, by pixel centres: output pixel x shows source pixel
  // floor((x + 1/2) * w / 1280), and likewise down. The frame is made in the video's own
  // form, 4:2:0 BT.709 in studio range, from the colours of the mode, so ffmpeg has
  // nothing to convert: each chroma sample is the mean of the 2 x 2 pixels it covers.
  void scale(const Frame& p, std::vector<uint8_t>& frame) {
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
    frame.resize(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
    uint8_t* y_plane = frame.data();
    uint8_t* cb_plane = y_plane + kWidth * kHeight;
    uint8_t* cr_plane = cb_plane + kWidth * kHeight / 4;
    const auto source = [&](int y) {
      return p.pixels + static_cast<size_t>(source_row_[y]) * p.width;
    };
    // A mode whose width divides 1280 repeats each pixel `repeat` times across.
    const int repeat = kWidth % p.width == 0 ? kWidth / p.width : 0;
    // Rows repeat four or five times over: each is made once and copied.
    luma_row_.resize(static_cast<size_t>(p.width));
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* out = y_plane + static_cast<size_t>(y) * kWidth;
      if (y > 0 && source_row_[y] == source_row_[y - 1]) {
        std::memcpy(out, out - kWidth, kWidth);
        continue;
      }
      const uint8_t* row = source(y);
      for (int x = 0; x < p.width; ++x) luma_row_[x] = luma[row[x] & mask];
      if (repeat == 4)
        widen<4>(luma_row_.data(), p.width, out);
      else if (repeat == 2)
        widen<2>(luma_row_.data(), p.width, out);
      else
        for (int x = 0; x < kWidth; ++x) out[x] = luma_row_[source_column_[x]];
    }
    constexpr int kChromaWidth = kWidth / 2;
    cb_sum_.resize(static_cast<size_t>(p.width));
    cr_sum_.resize(static_cast<size_t>(p.width));
    chroma_row_.resize(2 * static_cast<size_t>(p.width));
    for (int cy = 0; cy < kHeight / 2; ++cy) {
      uint8_t* out_cb = cb_plane + static_cast<size_t>(cy) * kChromaWidth;
      uint8_t* out_cr = cr_plane + static_cast<size_t>(cy) * kChromaWidth;
      if (cy > 0 && source_row_[2 * cy] == source_row_[2 * cy - 2] &&
          source_row_[2 * cy + 1] == source_row_[2 * cy - 1]) {
        std::memcpy(out_cb, out_cb - kChromaWidth, kChromaWidth);
        std::memcpy(out_cr, out_cr - kChromaWidth, kChromaWidth);
        continue;
      }
      const uint8_t* top = source(2 * cy);
      const uint8_t* bottom = source(2 * cy + 1);
      for (int x = 0; x < p.width; ++x) {
        const uint8_t a = top[x] & mask, b = bottom[x] & mask;
        cb_sum_[x] = static_cast<uint16_t>(cb[a] + cb[b]);
        cr_sum_[x] = static_cast<uint16_t>(cr[a] + cr[b]);
      }
      if (repeat == 4 || repeat == 2) {
        // Both columns of a chroma sample show one source pixel: (2 * sum + 2) / 4.
        for (int x = 0; x < p.width; ++x) {
          chroma_row_[x] = static_cast<uint8_t>((cb_sum_[x] + 1) / 2);
          chroma_row_[p.width + x] = static_cast<uint8_t>((cr_sum_[x] + 1) / 2);
        }
        if (repeat == 4) {
          widen<2>(chroma_row_.data(), p.width, out_cb);
          widen<2>(chroma_row_.data() + p.width, p.width, out_cr);
        } else {
          std::memcpy(out_cb, chroma_row_.data(), kChromaWidth);
          std::memcpy(out_cr, chroma_row_.data() + p.width, kChromaWidth);
        }
        continue;
      }
      for (int cx = 0; cx < kChromaWidth; ++cx) {
        const int x0 = source_column_[2 * cx], x1 = source_column_[2 * cx + 1];
        out_cb[cx] = static_cast<uint8_t>((cb_sum_[x0] + cb_sum_[x1] + 2) / 4);
        out_cr[cx] = static_cast<uint8_t>((cr_sum_[x0] + cr_sum_[x1] + 2) / 4);
      }
    }
  }

  // Each of `count` bytes `times` (2 or 4) over.
  template <int times>
  static void widen(const uint8_t* in, int count, uint8_t* out) {
    using Word = std::conditional_t<times == 4, uint32_t, uint16_t>;
    constexpr Word kEvery = times == 4 ? 0x01010101u : 0x0101u;
    for (int i = 0; i < count; ++i) {
      const Word word = static_cast<Word>(in[i] * kEvery);
      std::memcpy(out + times * i, &word, sizeof word);
    }
  }

  // The frame as a 24-bit BMP, top row first, in the mode's 8-bit colours: x264 takes its
  // rows as they are. False when the archive has ended at a change of size.
  bool make_image(const Frame& p, std::vector<uint8_t>& frame) {
    if (!size_change_.empty()) return false;
    if (made_ > 0 && (p.width != width_ || p.height != height_)) {
      size_change_ = "the screen changed from " + std::to_string(width_) + " x " +
                     std::to_string(height_) + " to " + std::to_string(p.width) + " x " +
                     std::to_string(p.height) + " and an .mkv holds one size: " + path().string() +
                     " ends at the change";
      return false;
    }
    width_ = p.width;
    height_ = p.height;
    constexpr size_t kHeader = 14 + 40;
    const size_t stride = (static_cast<size_t>(p.width) * 3 + 3) / 4 * 4;  // rows end on 4 bytes
    const size_t size = kHeader + stride * p.height;
    frame.assign(size, 0);
    uint8_t* at = frame.data();
    const auto put = [&at](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
    };
    *at++ = 'B';
    *at++ = 'M';
    put(static_cast<uint32_t>(size), 4);
    put(0, 4);
    put(kHeader, 4);
    put(40, 4);  // the information header
    put(static_cast<uint32_t>(p.width), 4);
    put(static_cast<uint32_t>(-p.height), 4);  // negative: top-down
    put(1, 2);                                 // planes
    put(24, 2);                                // bits per pixel
    put(0, 4);                                 // no compression
    put(static_cast<uint32_t>(stride * p.height), 4);
    for (int i = 0; i < 4; ++i) put(0, 4);  // resolution, palette: none
    const uint8_t mask = static_cast<uint8_t>(p.colours >= 256 ? 255 : p.colours - 1);
    std::array<uint8_t, 256 * 3> bgr;
    for (int i = 0; i < 256; ++i) {
      bgr[3 * i] = p.rgb[i].blue;
      bgr[3 * i + 1] = p.rgb[i].green;
      bgr[3 * i + 2] = p.rgb[i].red;
    }
    for (int y = 0; y < p.height; ++y, at += stride) {
      const uint8_t* row = p.pixels + static_cast<size_t>(y) * p.width;
      for (int x = 0; x < p.width; ++x) std::memcpy(at + 3 * x, &bgr[3 * (row[x] & mask)], 3);
    }
    return true;
  }

  // The buffer the next frame is made in, once the sender is done with it. Throws when
  // sending has failed.
  std::vector<uint8_t>& free_frame() {
    int err = 0;
    {
      std::unique_lock lock(mutex_);
      sent_changed_.wait(lock, [this] { return made_ - sent_ < kFramesAhead || send_error_; });
      err = send_error_;
    }
    if (err != 0) stopped(err);
    return frames_[made_ % kFramesAhead];
  }

  void queue_frame() {
    {
      std::lock_guard lock(mutex_);
      ++made_;
    }
    made_changed_.notify_one();
  }

  // The sender thread: every frame made, in order, until told to stop with none left.
  void send_frames() {
    for (;;) {
      uint64_t next = 0;
      {
        std::unique_lock lock(mutex_);
        made_changed_.wait(lock, [this] { return sent_ < made_ || stopping_; });
        if (sent_ == made_ || dropping_) return;
        next = sent_;
      }
      int err = 0;
      try {
        err = send_frame(frames_[next % kFramesAhead]);
      } catch (const std::bad_alloc&) {
        // Keeping ffmpeg's words took memory there was not: said as such by the program's
        // thread, not an end to the process from this one.
        err = ENOMEM;
      }
      {
        std::lock_guard lock(mutex_);
        if (err != 0)
          send_error_ = err;
        else
          ++sent_;
      }
      sent_changed_.notify_all();
      if (err != 0) return;
    }
  }

  // Lets the sender send what is left (unless dropping_), and waits for it to end.
  void stop_sender() {
    if (!sender_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    made_changed_.notify_one();
    sender_.join();
  }

  // Sends one frame, reading ffmpeg's stderr as it comes so that neither waits on the
  // other; on the sender thread. The error that stopped it, or 0.
  int send_frame(const std::vector<uint8_t>& frame) {
    const uint8_t* at = frame.data();
    size_t left = frame.size();
    while (left > 0) {
      if (dropping_) return EPIPE;
      pollfd fds[2] = {{socket_, POLLOUT, 0}, {errors_, POLLIN, 0}};
      // Woken now and then to see whether the frames are being dropped.
      const int ready = ::poll(fds, errors_ >= 0 ? 2 : 1, 100);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (fds[1].revents != 0) read_errors(false);
      if (fds[0].revents == 0) continue;
      const ssize_t n = ::send(socket_, at, left, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return errno;
      }
      at += n;
      left -= static_cast<size_t>(n);
    }
    return 0;
  }

  // ffmpeg took no more frames: it has failed, and says why on stderr.
  [[noreturn]] void stopped(int err) {
    stop_sender();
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
  std::vector<int> source_column_, source_row_;
  std::vector<uint8_t> luma_row_;          // one source row's luma
  std::vector<uint8_t> chroma_row_;        // one chroma row at the source's width: cb, then cr
  std::vector<uint16_t> cb_sum_, cr_sum_;  // one source row's chroma, top row + bottom row
  int columns_for_ = -1, rows_for_ = -1;
  const bool archive_;  // mkv: the mode's own size, every pixel kept
  int width_ = 0, height_ = 0;
  std::string size_change_;  // why the archive ended early
  // Frame n is made in frames_[n % kFramesAhead] and sent, in order, by sender_, which
  // alone touches the socket, the error pipe and the error text while it runs. made_ is
  // written by the program's thread only, sent_ and send_error_ by the sender only, each
  // under mutex_.
  std::array<std::vector<uint8_t>, kFramesAhead> frames_;
  uint64_t made_ = 0, sent_ = 0;
  int send_error_ = 0;
  bool stopping_ = false;
  std::atomic<bool> dropping_ = false;
  std::mutex mutex_;
  std::condition_variable made_changed_, sent_changed_;
  std::thread sender_;
};

}  // namespace

std::unique_ptr<Presenter> make_ffmpeg_writer(const std::filesystem::path& path,
                                              const std::string& container) {
  return std::make_unique<FfmpegWriter>(path, container);
}

}  // namespace platform::screen
