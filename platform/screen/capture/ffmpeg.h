// The ffmpeg writer's parts, inside the capture room (ffmpeg_writer.cpp puts them together).
//
//   ffmpeg_arguments.cpp  where ffmpeg is, and the command line for each container
//   ffmpeg_child.cpp      the child: started in a process group of its own, its input a
//                         socket, its stderr a pipe read as it comes, its end
//   frame_sender.cpp      the thread that sends the frames made, a few behind
//   frame_encoders.cpp    a Frame as ffmpeg takes it: scaled 4:2:0 YUV, or a BMP
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/screen/capture/recording.h"

namespace platform::screen::ffmpeg {

// The size every mp4 and webm frame is scaled to: the 4:3 screen every mode fills.
constexpr int kWidth = 1280, kHeight = 960;

// How long ffmpeg may go without progress (taking input, saying something, its file
// growing) and without working (using CPU time, or waiting for a CPU) before it is given
// up as stuck.
constexpr std::chrono::seconds kStuckAfter{5};

// The descriptor ffmpeg writes the video to, and the URL it opens it by: the file vgademo
// made and holds, reopened through the descriptor, so no name is ever looked up.
constexpr int kOutputDescriptor = 3;
constexpr const char* kOutputUrl = "file:/proc/self/fd/3";

// The first executable regular file `program` on PATH, or empty.
std::filesystem::path find_on_path(const std::string& program);

// ffmpeg's command line: `ffmpeg` reads frames on its stdin and writes `container`
// ("mp4", "webm", "mkv") to `output`, a URL.
std::vector<std::string> arguments(const std::filesystem::path& ffmpeg,
                                   const std::string& container, const std::string& output);

// A running ffmpeg. Its stdin is a socket, so a child that dies is an error to report
// (EPIPE), not a signal that ends the program; stdout is /dev/null; stderr is a pipe;
// `output` is its descriptor kOutputDescriptor.
class Child {
 public:
  // Starts `args` (args[0] the program). Throws OutputError.
  Child(std::vector<std::string> args, int output);
  // Ends a child still running and reaps it.
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The socket its frames go to (non-blocking), or -1 once closed.
  int input() const { return input_; }
  void close_input();
  // Its stderr (non-blocking), or -1 once read to the end.
  int errors() const { return errors_; }
  // Takes what it has written on stderr, without waiting; true if there was something.
  bool read_errors();
  // The last line it wrote on stderr that says anything, control bytes quoted.
  std::string last_error_line() const;
  // Why it failed: its last word, else how it ended.
  std::string why(int status) const;
  // Waits for it to exit and for its stderr to end, while it makes progress and no second
  // stop signal has come: its exit status (0 only for a clean exit, 128 + N for signal
  // N), or -1 when it was given up on, its process group ended (stuck() says why).
  int finish();
  // Ends its process group at once and reaps it.
  void kill_group();
  // Asks it to end (SIGTERM), then ends its group after a moment, and reaps it.
  void end();
  // Why finish() gave up, or empty.
  const std::string& stuck() const { return stuck_; }
  // Whether it has used CPU time since the last call, or waits for a CPU now: a slow
  // encoder, not a stuck one, when it has shown no other progress. False once it exited.
  bool working();

 private:
  bool exited(bool wait);
  void collect();

  pid_t pid_ = -1, group_ = -1;  // pid_ -1 once reaped
  bool exited_ = false;
  int status_ = -1;
  unsigned long long cpu_ticks_ = 0;
  int input_ = -1;
  int errors_ = -1;
  int output_ = -1;
  std::string error_text_;
  std::string stuck_;
};

// Frames made and not yet sent, at most: enough to keep ffmpeg fed while the next is made.
constexpr uint64_t kFramesAhead = 3;

// Frame n is made in buffer n % kFramesAhead on the program's thread and sent, in order,
// by a thread of its own, which alone touches the child's input, its stderr and its
// error text while it runs.
class Sender {
 public:
  explicit Sender(Child& child);
  ~Sender() { stop(); }

  // The buffer the next frame is made in, once the thread is done with it; nullptr when
  // sending has failed (error() says why).
  std::vector<uint8_t>* free_frame();
  // The frame made in free_frame()'s buffer goes.
  void queue_frame();
  // The last frame queued, or nullptr.
  const std::vector<uint8_t>* last_frame() const;
  uint64_t made() const { return made_; }
  // Lets the thread send what is left (unless dropping), and waits for it to end.
  void stop();
  // What is still to send is dropped.
  void drop() { dropping_ = true; }
  // The error that stopped sending, or 0.
  int error();

 private:
  void run();
  int send(const std::vector<uint8_t>& frame);

  Child& child_;
  std::array<std::vector<uint8_t>, kFramesAhead> frames_;
  // made_ is written by the program's thread only, sent_ and error_ by the thread only,
  // each under mutex_.
  uint64_t made_ = 0, sent_ = 0;
  int error_ = 0;
  bool stopping_ = false;
  std::atomic<bool> dropping_ = false;
  std::mutex mutex_;
  std::condition_variable made_changed_, sent_changed_;
  std::thread thread_;
};

// mp4, webm: the frame scaled nearest-neighbour to kWidth x kHeight, in 4:2:0 BT.709.
class YuvEncoder {
 public:
  void make(const Frame& p, std::vector<uint8_t>& frame);

 private:
  std::vector<int> source_column_, source_row_;
  std::vector<uint8_t> luma_row_;          // one source row's luma
  std::vector<uint8_t> chroma_row_;        // one chroma row at the source's width: cb, then cr
  std::vector<uint16_t> cb_sum_, cr_sum_;  // one source row's chroma, top row + bottom row
  int columns_for_ = -1, rows_for_ = -1;
};

// mkv: the frame as a 24-bit BMP at the mode's own size. The archive holds one size.
class BmpEncoder {
 public:
  explicit BmpEncoder(std::filesystem::path path) : path_(std::move(path)) {}
  // False when the archive has ended at a change of size.
  bool make(const Frame& p, std::vector<uint8_t>& frame);
  // Why the archive ended early, or empty.
  const std::string& ended() const { return size_change_; }

 private:
  std::filesystem::path path_;
  bool started_ = false;
  int width_ = 0, height_ = 0;
  std::string size_change_;
};

}  // namespace platform::screen::ffmpeg
